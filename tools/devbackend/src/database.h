// Access to the stand-in's PostgreSQL database through libpq: one connection
// per server thread, parameterised statements only, transactions that roll
// back when the body throws.
#pragma once

#include <libpq-fe.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace devbackend {

// A failed statement with the server's diagnostic fields; sqlstate "08006"
// when the database could not be reached.
struct PgError : std::runtime_error {
    PgError(std::string sqlstate, std::string message, std::string detail, std::string hint);

    std::string sqlstate;
    std::string detail;
    std::string hint;
};

using PgParams = std::vector<std::optional<std::string>>;

class PgResult {
public:
    explicit PgResult(PGresult *result);

    int rows() const;
    bool isNull(int row, int column) const;
    std::string value(int row, int column) const;
    std::optional<std::string> optionalValue(int row, int column) const;

private:
    std::unique_ptr<PGresult, void (*)(PGresult *)> m_result;
};

class PgConnection {
public:
    explicit PgConnection(const std::string &connInfo);
    ~PgConnection();
    PgConnection(const PgConnection &) = delete;
    PgConnection &operator=(const PgConnection &) = delete;

    PgResult exec(const std::string &sql, const PgParams &params = {});

private:
    PGconn *m_connection = nullptr;
};

class Database {
public:
    explicit Database(std::string connInfo);

    // The calling thread's connection, opened on first use and reopened when
    // it was lost.
    PgConnection &connection();

    template <typename Body> auto transaction(Body &&body) -> decltype(body(std::declval<PgConnection &>()))
    {
        PgConnection &connection = this->connection();
        connection.exec("BEGIN");
        try {
            if constexpr (std::is_void_v<decltype(body(connection))>) {
                body(connection);
                connection.exec("COMMIT");
            } else {
                auto result = body(connection);
                connection.exec("COMMIT");
                return result;
            }
        } catch (...) {
            try {
                connection.exec("ROLLBACK");
            } catch (...) {
                // The connection is gone; the next use reopens it.
            }
            throw;
        }
    }

private:
    std::string m_connInfo;
};

// Double-quoted SQL identifier. Callers pass only names taken from the schema
// catalogue; quoting keeps even those from being read as keywords.
std::string quoteIdentifier(const std::string &name);

} // namespace devbackend
