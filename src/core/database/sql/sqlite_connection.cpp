// sqlite3 C API calls: open, prepare, bind, step, read columns.
#include "core/database/sql/sqlite_connection.h"

#include "core/database/sql/sql_exceptions.h"

#include <QDir>
#include <QMutex>
#include <QThread>

#include <sqlite3.h>

namespace {

QMutex g_observerMutex;
SqliteConnection::StatementObserver g_observer;

// Finalizes the prepared statement on every path out of run().
struct StatementGuard {
    sqlite3_stmt *stmt = nullptr;
    ~StatementGuard() { sqlite3_finalize(stmt); }
};

[[noreturn]] void throwError(sqlite3 *db, int code, const QString &context)
{
    const int extended = db ? sqlite3_extended_errcode(db) : code;
    const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
    throw SqliteException(extended, context.isEmpty() ? message : message + QStringLiteral(" (") + context + QLatin1Char(')'));
}

void bindValue(sqlite3 *db, sqlite3_stmt *stmt, int index, const SqlValue &value)
{
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::monostate>(value)) {
        rc = sqlite3_bind_null(stmt, index);
    } else if (const auto *i = std::get_if<qint64>(&value)) {
        rc = sqlite3_bind_int64(stmt, index, *i);
    } else if (const auto *d = std::get_if<double>(&value)) {
        rc = sqlite3_bind_double(stmt, index, *d);
    } else if (const auto *s = std::get_if<QString>(&value)) {
        const QByteArray utf8 = s->toUtf8();
        rc = sqlite3_bind_text64(stmt, index, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()),
                                 SQLITE_TRANSIENT, SQLITE_UTF8);
    } else if (const auto *b = std::get_if<QByteArray>(&value)) {
        rc = sqlite3_bind_blob64(stmt, index, b->constData(), static_cast<sqlite3_uint64>(b->size()),
                                 SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) {
        throwError(db, rc, QStringLiteral("binding argument %1").arg(index));
    }
}

SqlValue columnValue(sqlite3_stmt *stmt, int index)
{
    switch (sqlite3_column_type(stmt, index)) {
    case SQLITE_INTEGER:
        return SqlValue(static_cast<qint64>(sqlite3_column_int64(stmt, index)));
    case SQLITE_FLOAT:
        return SqlValue(sqlite3_column_double(stmt, index));
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, index));
        return SqlValue(QString::fromUtf8(text, sqlite3_column_bytes(stmt, index)));
    }
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(stmt, index));
        return SqlValue(QByteArray(data, sqlite3_column_bytes(stmt, index)));
    }
    default:
        return SqlValue();
    }
}

} // namespace

SqliteConnection::~SqliteConnection()
{
    close();
}

void SqliteConnection::open(const QString &path)
{
    close();
    sqlite3 *db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        throw SqliteException(rc, QStringLiteral("Cannot open %1: %2").arg(path, message));
    }
    sqlite3_extended_result_codes(db, 1);
    m_db = db;
    m_owner = QThread::currentThread();
}

void SqliteConnection::close()
{
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

int SqliteConnection::execute(const QString &sql, const QList<SqlValue> &args)
{
    run(sql, args, false);
    return sqlite3_changes(m_db);
}

QList<SqlRow> SqliteConnection::query(const QString &sql, const QList<SqlValue> &args)
{
    return run(sql, args, true);
}

qint64 SqliteConnection::lastInsertRowId() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

bool SqliteConnection::inTransaction() const
{
    return m_db && sqlite3_get_autocommit(m_db) == 0;
}

void SqliteConnection::checkThread(const QString &sql) const
{
    if (QThread::currentThread() != m_owner) {
        qFatal("SqliteConnection: statement run outside the connection's thread: %s", qPrintable(sql));
    }
}

QList<SqlRow> SqliteConnection::run(const QString &sql, const QList<SqlValue> &args, bool collectRows)
{
    if (!m_db) {
        throw SqliteException(SQLITE_MISUSE, QStringLiteral("The database connection is not open"));
    }
    checkThread(sql);
    {
        QMutexLocker lock(&g_observerMutex);
        if (g_observer) {
            g_observer(sql);
        }
    }

    const QByteArray utf8 = sql.toUtf8();
    StatementGuard guard;
    const char *tail = nullptr;
    int rc = sqlite3_prepare_v2(m_db, utf8.constData(), static_cast<int>(utf8.size()), &guard.stmt, &tail);
    if (rc != SQLITE_OK) {
        throwError(m_db, rc, sql);
    }
    if (tail && !QByteArray(tail).trimmed().isEmpty()) {
        throw SqliteException(SQLITE_MISUSE, QStringLiteral("One statement at a time: %1").arg(sql));
    }
    if (!guard.stmt) {
        return {}; // empty text or only a comment
    }

    const int parameterCount = sqlite3_bind_parameter_count(guard.stmt);
    if (parameterCount != args.size()) {
        throw SqliteException(SQLITE_RANGE, QStringLiteral("The statement takes %1 arguments, %2 given: %3")
                                                 .arg(parameterCount)
                                                 .arg(args.size())
                                                 .arg(sql));
    }
    for (int i = 0; i < args.size(); ++i) {
        bindValue(m_db, guard.stmt, i + 1, args[i]);
    }

    QList<SqlRow> rows;
    QStringList names;
    if (collectRows) {
        const int count = sqlite3_column_count(guard.stmt);
        for (int i = 0; i < count; ++i) {
            names.append(QString::fromUtf8(sqlite3_column_name(guard.stmt, i)));
        }
    }
    while ((rc = sqlite3_step(guard.stmt)) == SQLITE_ROW) {
        if (collectRows) {
            SqlRow row;
            row.reserve(names.size());
            for (int i = 0; i < names.size(); ++i) {
                row.insert(names[i], columnValue(guard.stmt, i));
            }
            rows.append(std::move(row));
        }
    }
    if (rc != SQLITE_DONE) {
        throwError(m_db, rc, sql);
    }
    return rows;
}

void SqliteConnection::setTempDirectoryOnce(const QString &directory)
{
    static QMutex mutex;
    static bool done = false;
    QMutexLocker lock(&mutex);
    if (done) {
        return;
    }
    done = true;
    if (directory.isEmpty() || !QDir(directory).exists()) {
        return;
    }
    // sqlite3_temp_directory must hold memory from sqlite3_malloc and be set
    // before any connection uses it; it is never changed afterwards.
    sqlite3_temp_directory = sqlite3_mprintf("%s", QDir::toNativeSeparators(directory).toUtf8().constData());
}

void SqliteConnection::setStatementObserver(StatementObserver observer)
{
    QMutexLocker lock(&g_observerMutex);
    g_observer = std::move(observer);
}
