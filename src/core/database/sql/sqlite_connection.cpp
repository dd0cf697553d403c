// sqlite3 C API calls: open, prepare, bind, step, read columns.
#include "core/database/sql/sqlite_connection.h"

#include "core/database/sql/sql_exceptions.h"
#include "core/database/sql/utf8_text.h"

#include <QDir>
#include <QMutex>
#include <QThread>

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <utility>

namespace {

QMutex g_observerMutex;
SqliteConnection::StatementObserver g_observer;
// Set while an observer is installed: statements look at it without the lock.
std::atomic<bool> g_observed{false};

// How many prepared statements a connection keeps.
constexpr qsizetype kCachedStatements = 128;

// SQLite's own tables (sqlite_master, sqlite_sequence, ...): the schema and
// its bookkeeping, not rows of the program's tables.
bool isSchemaTable(const char *name)
{
    return sqlite3_strnicmp(name, "sqlite_", 7) == 0;
}

[[noreturn]] void throwError(sqlite3 *db, int code, const QString &context)
{
    const int extended = db ? sqlite3_extended_errcode(db) : code;
    const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
    throw SqliteException(extended, context.isEmpty() ? message : message + QStringLiteral(" (") + context + QLatin1Char(')'));
}

// A connection keeps a text buffer up to this size for its next statement.
constexpr qsizetype kKeptTextBytes = qsizetype(1) << 20;

void checkBound(sqlite3 *db, int rc, int index)
{
    if (rc != SQLITE_OK) {
        throwError(db, rc, QStringLiteral("binding argument %1").arg(index));
    }
}

// Binds UTF-8 text that stays put until the statement has run.
int bindUtf8(sqlite3_stmt *stmt, int index, const char *begin, const char *end)
{
    // An empty text is bound from a literal: a null pointer would bind NULL.
    return sqlite3_bind_text64(stmt, index, begin == end ? "" : begin, static_cast<sqlite3_uint64>(end - begin),
                               SQLITE_STATIC, SQLITE_UTF8);
}

// The UTF-8 bytes a value's text may take.
qsizetype textSpace(const SqlValue &value)
{
    const auto *text = std::get_if<QString>(&value);
    return text ? text->size() * kMaxUtf8BytesPerUnit : 0;
}

qsizetype textSpace(const ColumnValue &value)
{
    if (const auto *text = std::get_if<QStringView>(&value)) {
        return text->size() * kMaxUtf8BytesPerUnit;
    }
    if (const auto *name = std::get_if<QLatin1String>(&value)) {
        return name->size() * 2;
    }
    return 0;
}

template <typename... Ways> struct Overloaded : Ways... {
    using Ways::operator()...;
};

// Binds one argument, of a statement (SqlValue) or viewed from a row
// (ColumnValue); a text is converted at text, which moves past it. A
// statement's blob is bound in place, the statement outliving the run; SQLite
// copies a row's, since the row may go away once every argument is bound.
template <typename Value> void bindValue(sqlite3 *db, sqlite3_stmt *stmt, int index, const Value &value, char *&text)
{
    const auto bindText = [&](auto view) {
        char *begin = std::exchange(text, appendUtf8(text, view));
        return bindUtf8(stmt, index, begin, text);
    };
    const int rc = std::visit(
        Overloaded{
            [&](std::monostate) { return sqlite3_bind_null(stmt, index); },
            [&](qint64 v) { return sqlite3_bind_int64(stmt, index, v); },
            [&](double v) { return sqlite3_bind_double(stmt, index, v); },
            [&](const QString &v) { return bindText(QStringView(v)); },
            [&](QStringView v) { return bindText(v); },
            [&](QLatin1String v) { return bindText(v); },
            [&](const QByteArray &v) {
                return sqlite3_bind_blob64(stmt, index, v.constData(), static_cast<sqlite3_uint64>(v.size()),
                                           SQLITE_STATIC);
            },
            [&](QByteArrayView v) {
                // A null pointer would bind NULL.
                return sqlite3_bind_blob64(stmt, index, v.isEmpty() ? "" : v.data(),
                                           static_cast<sqlite3_uint64>(v.size()), SQLITE_TRANSIENT);
            },
        },
        value);
    checkBound(db, rc, index);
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

void StatementAccess::addWrite(const QString &table, UpdateKind kind)
{
    const auto it = writes.find(table);
    if (it == writes.end()) {
        writes.insert(table, kind);
    } else if (updateKindRank(kind) > updateKindRank(*it)) {
        *it = kind;
    }
}

// Points the authorizer at one statement's access while it is prepared and
// while it runs (a statement whose schema changed is prepared again inside
// sqlite3_step).
class SqliteConnection::Recording {
public:
    Recording(SqliteConnection &connection, StatementAccess &access) : m_connection(connection)
    {
        m_connection.m_recording = &access;
    }
    ~Recording() { m_connection.m_recording = nullptr; }
    Recording(const Recording &) = delete;
    Recording &operator=(const Recording &) = delete;

private:
    SqliteConnection &m_connection;
};

// A compiled statement with what SQLite's authorizer reported while
// compiling it; kept in the cache by its text.
struct SqliteConnection::Prepared {
    sqlite3_stmt *stmt = nullptr;
    StatementAccess access;
    quint64 lastUse = 0;
    ~Prepared() { sqlite3_finalize(stmt); }
};

// One use of a prepared statement: afterwards it is reset (which also ends
// the read transaction of a query) and its bindings are cleared, on every
// path out of run().
class SqliteConnection::Use {
public:
    explicit Use(sqlite3_stmt *stmt) : m_stmt(stmt) {}
    ~Use()
    {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    Use(const Use &) = delete;
    Use &operator=(const Use &) = delete;

private:
    sqlite3_stmt *m_stmt;
};

// The room for one statement's bound texts: the connection's buffer, taken
// for the run (a statement run from a row callback of another gets a buffer
// of its own) and given back afterwards, once the statement has been reset.
class SqliteConnection::TextSpace {
public:
    TextSpace(SqliteConnection &connection, qsizetype bytes)
        : m_connection(connection), m_buffer(std::move(connection.m_text)),
          m_capacity(std::exchange(connection.m_textCapacity, 0))
    {
        if (bytes > m_capacity) {
            m_capacity = std::max(bytes, std::max<qsizetype>(2 * m_capacity, 4096));
            m_buffer = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(m_capacity));
        }
    }
    ~TextSpace()
    {
        if (m_capacity <= kKeptTextBytes && m_capacity > m_connection.m_textCapacity) {
            m_connection.m_text = std::move(m_buffer);
            m_connection.m_textCapacity = m_capacity;
        }
    }
    TextSpace(const TextSpace &) = delete;
    TextSpace &operator=(const TextSpace &) = delete;

    char *data() { return m_buffer.get(); }

private:
    SqliteConnection &m_connection;
    std::unique_ptr<char[]> m_buffer;
    qsizetype m_capacity;
};

SqliteConnection::~SqliteConnection()
{
    close();
}

void SqliteConnection::open(const QString &path, Access access, int busyTimeoutMs)
{
    close();
    sqlite3 *db = nullptr;
    const int flags = (access == Access::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
                      SQLITE_OPEN_URI;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        throw SqliteException(rc, QStringLiteral("Cannot open %1: %2").arg(path, message));
    }
    sqlite3_extended_result_codes(db, 1);
    if (busyTimeoutMs > 0) {
        sqlite3_busy_timeout(db, busyTimeoutMs);
    }
    sqlite3_set_authorizer(db, &SqliteConnection::authorize, this);
    sqlite3_rollback_hook(db, &SqliteConnection::rolledBack, this);
    sqlite3_update_hook(db, &SqliteConnection::rowChanged, this);
    m_db = db;
    m_owner = QThread::currentThread();
    m_pending.clear();
    m_committed.clear();
    m_reads.clear();
}

void SqliteConnection::close()
{
    clearCache();
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

int SqliteConnection::execute(const QString &sql, const QList<SqlValue> &args)
{
    return execute(SqlStatement{sql, args});
}

QList<SqlRow> SqliteConnection::query(const QString &sql, const QList<SqlValue> &args)
{
    return query(SqlStatement{sql, args});
}

int SqliteConnection::execute(const SqlStatement &statement)
{
    run(statement, Mode::Execute);
    return sqlite3_changes(m_db);
}

int SqliteConnection::executeRow(const QString &sql, const ColumnValues &values, const std::function<void()> &bound)
{
    Arguments args;
    args.columns = &values;
    args.bound = bound ? &bound : nullptr;
    run(sql, args, Mode::Execute, nullptr);
    return sqlite3_changes(m_db);
}

QList<SqlRow> SqliteConnection::query(const SqlStatement &statement)
{
    return run(statement, Mode::Collect);
}

void SqliteConnection::forEachRow(const SqlStatement &statement, const std::function<void(const SqlCursor &)> &onRow)
{
    run(statement, Mode::Visit, &onRow);
}

void SqliteConnection::check(const SqlStatement &statement)
{
    run(statement, Mode::Check);
}

void SqliteConnection::clearCache()
{
    m_last = nullptr;
    m_lastText.clear();
    m_cache.clear();
}

SqliteConnection::Prepared *SqliteConnection::prepare(const QString &sql, std::unique_ptr<Prepared> &uncached)
{
    // The same text as the last statement, shared with it (a typed write run
    // again and again), is found without hashing the text.
    if (m_last && sql.isSharedWith(m_lastText) && !sqlite3_stmt_busy(m_last->stmt)) {
        m_last->lastUse = ++m_uses;
        return m_last;
    }
    const auto cached = m_cache.constFind(sql);
    if (cached != m_cache.constEnd() && !sqlite3_stmt_busy((*cached)->stmt)) {
        (*cached)->lastUse = ++m_uses;
        m_last = cached->get();
        m_lastText = sql;
        return m_last;
    }
    auto prepared = std::make_unique<Prepared>();
    const Recording recording(*this, prepared->access);
    const QByteArray utf8 = sql.toUtf8();
    const char *tail = nullptr;
    const int rc =
        sqlite3_prepare_v3(m_db, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                           &prepared->stmt, &tail);
    if (rc != SQLITE_OK) {
        throwError(m_db, rc, sql);
    }
    if (tail && !QByteArray(tail).trimmed().isEmpty()) {
        throw SqliteException(SQLITE_MISUSE, QStringLiteral("One statement at a time: %1").arg(sql));
    }
    if (!prepared->stmt) {
        return nullptr; // empty text or only a comment
    }
    prepared->access.changesDatabase = sqlite3_stmt_readonly(prepared->stmt) == 0;
    prepared->lastUse = ++m_uses;
    if (cached != m_cache.constEnd()) {
        // The kept one is in use further up the stack (a query inside a row
        // callback of the same text): this use gets its own.
        uncached = std::move(prepared);
        return uncached.get();
    }
    if (m_cache.size() >= kCachedStatements) {
        auto oldest = m_cache.begin();
        for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
            if ((*it)->lastUse < (*oldest)->lastUse && !sqlite3_stmt_busy((*it)->stmt)) {
                oldest = it;
            }
        }
        if (!sqlite3_stmt_busy((*oldest)->stmt)) {
            if (oldest->get() == m_last) {
                m_last = nullptr;
            }
            m_cache.erase(oldest);
        }
    }
    Prepared *result = prepared.get();
    m_cache.insert(sql, std::shared_ptr<Prepared>(std::move(prepared)));
    m_last = result;
    m_lastText = sql;
    return result;
}

qint64 SqliteConnection::lastInsertRowId() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

bool SqliteConnection::inTransaction() const
{
    return m_db && sqlite3_get_autocommit(m_db) == 0;
}

TableChanges SqliteConnection::takeChanges()
{
    return std::exchange(m_committed, {});
}

QSet<QString> SqliteConnection::takeReads()
{
    return std::exchange(m_reads, {});
}

void SqliteConnection::checkThread(const QString &sql) const
{
    if (QThread::currentThread() != m_owner) {
        qFatal("SqliteConnection: statement run outside the connection's thread: %s", qPrintable(sql));
    }
}

int SqliteConnection::authorize(void *self, int action, const char *first, const char *second,
                                const char *database, const char *trigger)
{
    Q_UNUSED(second);
    Q_UNUSED(trigger);
    auto *connection = static_cast<SqliteConnection *>(self);
    StatementAccess *access = connection->m_recording;
    if (!access || !first) {
        return SQLITE_OK;
    }
    switch (action) {
    case SQLITE_READ:
        access->reads.insert(QString::fromUtf8(first));
        break;
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_TABLE:
        // DROP TABLE then asks to delete the table's rows: that is the
        // schema change itself, not a write of rows.
        access->dropped.insert(QString::fromUtf8(first));
        break;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        // Temporary tables belong to this connection alone, and SQLite's
        // schema tables change with CREATE, DROP and ALTER, which count as
        // changing the database as a whole.
        if (!isSchemaTable(first) && !(database && std::strcmp(database, "temp") == 0) &&
            !(action == SQLITE_DELETE && access->dropped.contains(QString::fromUtf8(first)))) {
            access->addWrite(QString::fromUtf8(first), action == SQLITE_INSERT   ? UpdateKind::Insert
                                                       : action == SQLITE_UPDATE ? UpdateKind::Update
                                                                                 : UpdateKind::Delete);
            if (action == SQLITE_DELETE) {
                // A DELETE of every row would empty the table at once,
                // without telling the update hook which rows went: this
                // makes SQLite delete them one by one (and report each).
                return SQLITE_IGNORE;
            }
        }
        break;
    default:
        break;
    }
    return SQLITE_OK;
}

void SqliteConnection::rolledBack(void *self)
{
    static_cast<SqliteConnection *>(self)->m_pending.clear();
}

void SqliteConnection::rowChanged(void *self, int operation, const char *database, const char *table, qint64 row)
{
    Q_UNUSED(operation);
    auto *connection = static_cast<SqliteConnection *>(self);
    if (!connection->m_followRows || std::strcmp(database, "temp") == 0) {
        return;
    }
    // Compared by its text: a name SQLite has freed (a schema change) may
    // leave its address to another.
    if (std::strcmp(table, connection->m_lastRowTable.constData()) != 0) {
        connection->m_lastRowTable = table;
        connection->m_lastRowTableName = QString::fromUtf8(table);
    }
    connection->m_pending.addRow(connection->m_lastRowTableName, row);
}

void SqliteConnection::finishStatement(const Arguments &args, const StatementAccess &access, bool succeeded)
{
    if (succeeded) {
        const bool unplaced = args.raw || args.changesRowIds;
        for (auto it = access.writes.cbegin(); it != access.writes.cend(); ++it) {
            m_pending.add(it.key(), args.raw ? UpdateKind::Unknown : it.value());
            if (unplaced) {
                m_pending.addWhole(it.key());
            }
        }
        if (args.raw && access.changesDatabase && access.writes.isEmpty()) {
            m_pending.addEverything();
        }
    }
    m_reads.unite(access.reads);
    if (sqlite3_get_autocommit(m_db)) {
        // The transaction ended: committed unless the rollback hook already
        // dropped its changes (a failed statement outside a transaction rolls
        // its own changes back).
        if (succeeded) {
            m_committed.merge(m_pending);
        }
        m_pending.clear();
    }
}

QList<SqlRow> SqliteConnection::run(const SqlStatement &statement, Mode mode,
                                   const std::function<void(const SqlCursor &)> *onRow)
{
    Arguments args;
    args.owned = &statement.args;
    args.raw = statement.raw;
    args.changesRowIds = statement.changesRowIds;
    return run(statement.sql, args, mode, onRow);
}

template <typename Visit> void SqliteConnection::forEachArgument(const Arguments &args, Visit &&visit)
{
    if (args.owned) {
        for (const SqlValue &value : *args.owned) {
            visit(value);
        }
        return;
    }
    const ColumnValues &values = *args.columns;
    for (int i = 0; i < values.size(); ++i) {
        if (values.isPresent(i)) {
            visit(values.at(i));
        }
    }
}

QList<SqlRow> SqliteConnection::run(const QString &sql, const Arguments &args, Mode mode,
                                   const std::function<void(const SqlCursor &)> *onRow)
{
    if (!m_db) {
        throw SqliteException(SQLITE_MISUSE, QStringLiteral("The database connection is not open"));
    }
    checkThread(sql);

    std::unique_ptr<Prepared> uncached;
    Prepared *prepared = prepare(sql, uncached);
    if (!prepared) {
        return {};
    }
    if (m_check) {
        m_check(prepared->access);
    }
    if (mode == Mode::Check) {
        return {};
    }
    if (g_observed.load(std::memory_order_acquire)) {
        QMutexLocker lock(&g_observerMutex);
        if (g_observer) {
            g_observer(sql);
        }
    }

    sqlite3_stmt *stmt = prepared->stmt;
    qsizetype argumentCount = 0;
    qsizetype textBytes = 0;
    forEachArgument(args, [&](const auto &value) {
        ++argumentCount;
        textBytes += textSpace(value);
    });
    // Declared before the use, so the bytes outlive the bindings, which the
    // use clears.
    TextSpace texts(*this, textBytes);
    const Use use(stmt);
    // A statement whose schema changed is compiled again inside
    // sqlite3_step; its access is recorded again then.
    const Recording recording(*this, prepared->access);
    const int parameterCount = sqlite3_bind_parameter_count(stmt);
    if (parameterCount != argumentCount) {
        throw SqliteException(SQLITE_RANGE, QStringLiteral("The statement takes %1 arguments, %2 given: %3")
                                                 .arg(parameterCount)
                                                 .arg(argumentCount)
                                                 .arg(sql));
    }
    int index = 0;
    char *text = texts.data();
    forEachArgument(args, [&](const auto &value) { bindValue(m_db, stmt, ++index, value, text); });
    if (args.bound) {
        (*args.bound)();
    }

    QList<SqlRow> rows;
    QStringList names;
    const SqlCursor cursor(stmt);
    int rc = SQLITE_OK;
    // The update hook books the rows of statements that can be followed row
    // by row; the tables of the others count as changed whole.
    m_followRows = !args.raw && !args.changesRowIds;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (mode == Mode::Collect) {
            // Named once the first row is there: a kept statement whose
            // schema changed is compiled again by its first step, and its
            // columns with it ("SELECT *" of a rebuilt table).
            if (names.isEmpty()) {
                const int count = sqlite3_column_count(stmt);
                for (int i = 0; i < count; ++i) {
                    names.append(QString::fromUtf8(sqlite3_column_name(stmt, i)));
                }
            }
            SqlRow row;
            row.reserve(names.size());
            for (int i = 0; i < names.size(); ++i) {
                row.insert(names[i], columnValue(stmt, i));
            }
            rows.append(std::move(row));
        } else if (mode == Mode::Visit) {
            (*onRow)(cursor);
        }
    }
    finishStatement(args, prepared->access, rc == SQLITE_DONE);
    if (rc != SQLITE_DONE) {
        throwError(m_db, rc, sql);
    }
    return rows;
}

// ---- SqlCursor

int SqlCursor::columnCount() const
{
    return sqlite3_column_count(m_statement);
}

QString SqlCursor::name(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_statement, column));
}

SqlCursor::Type SqlCursor::type(int column) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return Type::Integer;
    case SQLITE_FLOAT:
        return Type::Real;
    case SQLITE_TEXT:
        return Type::Text;
    case SQLITE_BLOB:
        return Type::Blob;
    default:
        return Type::Null;
    }
}

qint64 SqlCursor::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

double SqlCursor::real(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

QString SqlCursor::text(int column) const
{
    const QByteArrayView bytes = utf8(column);
    return QString::fromUtf8(bytes.data(), bytes.size());
}

QByteArrayView SqlCursor::utf8(int column) const
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    return QByteArrayView(text, sqlite3_column_bytes(m_statement, column));
}

SqlValue SqlCursor::value(int column) const
{
    return columnValue(m_statement, column);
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
    g_observed.store(bool(g_observer), std::memory_order_release);
}
