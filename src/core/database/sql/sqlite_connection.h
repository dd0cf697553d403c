// A small synchronous wrapper over one sqlite3 connection. It opens a file
// (or ":memory:") without any setup statement, runs one statement at a time
// with bound SqlValues and returns result rows keyed by column name.
//
// A connection belongs to the thread that opened it: every statement checks
// that it runs there and aborts the process otherwise. AppDatabase opens its
// connection on the database worker, so no statement can slip onto the UI
// thread. Not copyable; closed by the destructor.
#pragma once

#include "core/database/sql/sql_value.h"

#include <QList>
#include <QString>

#include <functional>

struct sqlite3;
class QThread;

class SqliteConnection {
public:
    SqliteConnection() = default;
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    // Opens (and creates when missing) the database file; throws SqliteException.
    void open(const QString &path);
    void close();
    bool isOpen() const { return m_db != nullptr; }

    // Runs one statement that returns no rows; returns the changed row count.
    int execute(const QString &sql, const QList<SqlValue> &args = {});
    // Runs one statement and returns all of its rows.
    QList<SqlRow> query(const QString &sql, const QList<SqlValue> &args = {});
    int execute(const SqlStatement &statement) { return execute(statement.sql, statement.args); }
    QList<SqlRow> query(const SqlStatement &statement) { return query(statement.sql, statement.args); }

    qint64 lastInsertRowId() const;
    bool inTransaction() const;

    // Sets SQLite's process-wide directory for temporary files, once per
    // process and before the first connection opens; later calls do nothing.
    // An empty or missing directory leaves SQLite's own choice.
    static void setTempDirectoryOnce(const QString &directory);

    // Test hook: called with the text of every statement, on the thread that
    // runs it, before it runs. Pass {} to remove.
    using StatementObserver = std::function<void(const QString &sql)>;
    static void setStatementObserver(StatementObserver observer);

private:
    QList<SqlRow> run(const QString &sql, const QList<SqlValue> &args, bool collectRows);
    void checkThread(const QString &sql) const;

    sqlite3 *m_db = nullptr;
    // The thread the connection was opened on; every statement runs there.
    QThread *m_owner = nullptr;
};
