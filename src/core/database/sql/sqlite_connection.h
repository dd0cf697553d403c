// A small synchronous wrapper over one sqlite3 connection. It opens a file
// (or ":memory:") without any setup statement, runs one statement at a time
// with bound SqlValues (or the values of a row, ColumnValues) and returns
// result rows keyed by column name, or hands each row to a callback as a
// cursor. Prepared statements are kept by their text and used again (the 128
// used last), so a statement run many times is compiled once. Bound texts
// are converted to UTF-8 into one buffer that the connection keeps.
//
// SQLite's authorizer tells, while a statement is prepared, which tables it
// reads and which it writes (StatementAccess). An access check set by the
// runner of the statements sees that before the statement runs and may refuse
// it; the tables written, and the rows SQLite's update hook reports, are kept
// as the connection's changes, which become visible to takeChanges() only once
// their transaction has committed.
//
// A connection belongs to the thread that opened it: every statement checks
// that it runs there and aborts the process otherwise. AppDatabase opens its
// connection on the database worker, so no statement can slip onto the UI
// thread. Not copyable; closed by the destructor.
#pragma once

#include "core/database/sql/column_values.h"
#include "core/database/sql/sql_cursor.h"
#include "core/database/sql/sql_value.h"
#include "core/database/sql/table_changes.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;
class QThread;

// What one statement touches, as SQLite's authorizer reported it.
struct StatementAccess {
    // Tables (and views) it reads.
    QSet<QString> reads;
    // Tables whose rows it inserts, updates or deletes, each with the
    // strongest kind; SQLite's own schema tables and temporary tables are
    // not among them.
    QHash<QString, UpdateKind> writes;
    // Tables it drops: a schema change, not a write of their rows.
    QSet<QString> dropped;
    // It may change the database (sqlite3_stmt_readonly is false), whether
    // or not it writes any table's rows.
    bool changesDatabase = false;

    void addWrite(const QString &table, UpdateKind kind);
};

class SqliteConnection {
public:
    SqliteConnection() = default;
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    enum class Access { ReadWrite, ReadOnly };
    // Opens (and, read-write, creates when missing) the database file;
    // throws SqliteException. A statement that finds the file locked by
    // another connection waits for it up to busyTimeoutMs.
    void open(const QString &path, Access access = Access::ReadWrite, int busyTimeoutMs = 0);
    void close();
    bool isOpen() const { return m_db != nullptr; }

    // Runs one statement that returns no rows; returns the changed row count.
    int execute(const QString &sql, const QList<SqlValue> &args = {});
    // Runs one statement and returns all of its rows.
    QList<SqlRow> query(const QString &sql, const QList<SqlValue> &args = {});
    int execute(const SqlStatement &statement);
    // Runs a typed write (not raw, keeping row ids) whose arguments are the
    // present values of values, in column order. The values may view data
    // that the caller keeps only until bound is called: executeRow() calls
    // it once it has bound every value, before the statement runs. Returns the
    // changed row count.
    int executeRow(const QString &sql, const ColumnValues &values, const std::function<void()> &bound = {});
    QList<SqlRow> query(const SqlStatement &statement);
    // Runs one statement and calls onRow with each result row.
    void forEachRow(const SqlStatement &statement, const std::function<void(const SqlCursor &row)> &onRow);
    // Prepares the statement and hands its access to the access check,
    // without running it.
    void check(const SqlStatement &statement);

    qint64 lastInsertRowId() const;
    bool inTransaction() const;

    // Called with what each statement touches after it is prepared and
    // before it runs; throwing refuses the statement. Set by whoever runs
    // the statements ({} for none).
    using AccessCheck = std::function<void(const StatementAccess &access)>;
    void setAccessCheck(AccessCheck check) { m_check = std::move(check); }

    // The changes committed since the last call. Changes inside a transaction
    // wait for its commit; a rollback drops them.
    TableChanges takeChanges();
    // The tables read by the statements run since the last call.
    QSet<QString> takeReads();

    // Sets SQLite's process-wide directory for temporary files, once per
    // process and before the first connection opens; later calls do nothing.
    // An empty or missing directory leaves SQLite's own choice.
    static void setTempDirectoryOnce(const QString &directory);

    // Test hook: called with the text of every statement, on the thread that
    // runs it, after the access check and before it runs. Pass {} to remove.
    using StatementObserver = std::function<void(const QString &sql)>;
    static void setStatementObserver(StatementObserver observer);

private:
    class Recording;
    struct Prepared;
    class Use;
    class TextSpace;
    // A statement's arguments, from either source, and how its writes are
    // booked.
    struct Arguments {
        const QList<SqlValue> *owned = nullptr;
        const ColumnValues *columns = nullptr;
        // Called once the arguments are bound.
        const std::function<void()> *bound = nullptr;
        bool raw = false;
        bool changesRowIds = false;
    };

    enum class Mode { Check, Execute, Collect, Visit };
    QList<SqlRow> run(const SqlStatement &statement, Mode mode,
                      const std::function<void(const SqlCursor &)> *onRow = nullptr);
    QList<SqlRow> run(const QString &sql, const Arguments &args, Mode mode,
                      const std::function<void(const SqlCursor &)> *onRow);
    // Calls visit(value) with each argument, in placeholder order.
    template <typename Visit> static void forEachArgument(const Arguments &args, Visit &&visit);
    // The prepared statement of the text, from the cache or compiled now.
    Prepared *prepare(const QString &sql, std::unique_ptr<Prepared> &uncached);
    void clearCache();
    void checkThread(const QString &sql) const;
    // Books a finished statement's writes and moves the changes of an ended
    // transaction to the committed ones (or drops them after a rollback).
    void finishStatement(const Arguments &args, const StatementAccess &access, bool succeeded);

    static int authorize(void *self, int action, const char *first, const char *second, const char *database,
                         const char *trigger);
    static void rolledBack(void *self);
    static void rowChanged(void *self, int operation, const char *database, const char *table, qint64 row);

    sqlite3 *m_db = nullptr;
    QHash<QString, std::shared_ptr<Prepared>> m_cache;
    quint64 m_uses = 0;
    // The kept statement used last, and its text.
    Prepared *m_last = nullptr;
    QString m_lastText;
    // The thread the connection was opened on; every statement runs there.
    QThread *m_owner = nullptr;
    AccessCheck m_check;
    // Where the authorizer records while a statement is prepared or runs.
    StatementAccess *m_recording = nullptr;
    // Changes of the open transaction, and those committed and not yet taken.
    TableChanges m_pending;
    TableChanges m_committed;
    // The statement running now is followed row by row.
    bool m_followRows = false;
    // The table of the last row the update hook booked, as SQLite named it
    // and as booked.
    QByteArray m_lastRowTable;
    QString m_lastRowTableName;
    // Where the bound texts of the running statement are converted to
    // UTF-8; kept for the next one unless it grew large.
    std::unique_ptr<char[]> m_text;
    qsizetype m_textCapacity = 0;
    QSet<QString> m_reads;
};
