// libpq wrapper.
#include "database.h"

#include <map>

namespace devbackend {

namespace {

std::string field(const PGresult *result, int code)
{
    // libpq returns null for a field the error does not carry, and a std::string must not be built
    // from null; an empty string therefore means "absent".
    const char *value = PQresultErrorField(result, code);
    return value == nullptr ? std::string() : std::string(value);
}

} // namespace

PgError::PgError(std::string sqlstate, std::string message, std::string detail, std::string hint)
    : std::runtime_error(std::move(message)), sqlstate(std::move(sqlstate)), detail(std::move(detail)),
      hint(std::move(hint))
{
}

// The result is owned from here on and released with PQclear; a null result is allowed and is not
// cleared.
PgResult::PgResult(PGresult *result) : m_result(result, &PQclear) {}

int PgResult::rows() const
{
    return PQntuples(m_result.get());
}

bool PgResult::isNull(int row, int column) const
{
    return PQgetisnull(m_result.get(), row, column) != 0;
}

std::string PgResult::value(int row, int column) const
{
    // The explicit length keeps zero bytes inside a value. An SQL NULL reads as an empty string
    // here, so callers that must tell the two apart use optionalValue().
    return std::string(PQgetvalue(m_result.get(), row, column),
                       static_cast<std::size_t>(PQgetlength(m_result.get(), row, column)));
}

std::optional<std::string> PgResult::optionalValue(int row, int column) const
{
    if (isNull(row, column)) {
        return std::nullopt;
    }
    return value(row, column);
}

// A failed connect does not throw here; the first exec() notices the bad status and tries again.
PgConnection::PgConnection(const std::string &connInfo) : m_connection(PQconnectdb(connInfo.c_str())) {}

PgConnection::~PgConnection()
{
    PQfinish(m_connection);
}

PgResult PgConnection::exec(const std::string &sql, const PgParams &params)
{
    // A connection known to be lost gets one attempt to reopen. One that breaks while a statement
    // runs is not retried: that statement throws, and the next call comes through here.
    if (PQstatus(m_connection) != CONNECTION_OK) {
        PQreset(m_connection);
        if (PQstatus(m_connection) != CONNECTION_OK) {
            throw PgError("08006", PQerrorMessage(m_connection), {}, {});
        }
    }
    std::vector<const char *> values;
    values.reserve(params.size());
    for (const auto &param : params) {
        // The pointers refer to the strings in params, which outlive the call. A null pointer
        // sends SQL NULL, while an empty string stays an empty string.
        values.push_back(param ? param->c_str() : nullptr);
    }
    PGresult *raw = PQexecParams(m_connection, sql.c_str(), static_cast<int>(values.size()), nullptr,
                                 values.data(), nullptr, nullptr, 0);
    // Ownership is taken before the status is checked, so the result is also released when the
    // code below throws.
    PgResult result(raw);
    const ExecStatusType status = raw == nullptr ? PGRES_FATAL_ERROR : PQresultStatus(raw);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        std::string sqlstate = raw == nullptr ? std::string() : field(raw, PG_DIAG_SQLSTATE);
        std::string message = raw == nullptr ? std::string() : field(raw, PG_DIAG_MESSAGE_PRIMARY);
        if (sqlstate.empty()) {
            // No server diagnostics: the connection itself failed.
            sqlstate = "08006";
            message = PQerrorMessage(m_connection);
        }
        throw PgError(sqlstate, message, raw == nullptr ? std::string() : field(raw, PG_DIAG_MESSAGE_DETAIL),
                      raw == nullptr ? std::string() : field(raw, PG_DIAG_MESSAGE_HINT));
    }
    return result;
}

Database::Database(std::string connInfo) : m_connInfo(std::move(connInfo)) {}

PgConnection &Database::connection()
{
    // A libpq connection must not be used by two threads at once, so each thread keeps its own and
    // no lock is needed. The map is shared by all Database objects of a thread, hence the key:
    // equal connection strings share a connection.
    thread_local std::map<std::string, std::unique_ptr<PgConnection>> connections;
    auto &connection = connections[m_connInfo];
    if (!connection) {
        connection = std::make_unique<PgConnection>(m_connInfo);
    }
    return *connection;
}

std::string quoteIdentifier(const std::string &name)
{
    std::string quoted = "\"";
    for (char c : name) {
        // A quote inside the name is doubled, as SQL requires: a"b becomes "a""b".
        if (c == '"') {
            quoted += '"';
        }
        quoted += c;
    }
    return quoted + "\"";
}

} // namespace devbackend
