// The operations of the database object: typed inserts, updates, deletes,
// selects, watch streams, batches, transactions and raw SQL. Every call is
// made on the UI thread and returns a QCoro::Task; the statement itself runs
// on the database worker.
//
// At call time, on the UI thread, a write is validated (InvalidDataException),
// gets its client-default ids, and its SQL text passes the tenant write guard
// (ReadOnlyTenantException); a refused write never reaches the worker. When
// the write has run, every watched query that reads a touched table runs
// again. Selects and the BEGIN/COMMIT of transactions are not guard-checked.
//
// Inside transaction(), use the handle the body receives: statements through
// the database object itself wait until the transaction has ended.
#pragma once

#include "core/database/database_worker.h"
#include "core/database/select_statement.h"
#include "core/database/sql/sql_exceptions.h"
#include "core/database/sql/statements.h"
#include "core/database/table_updates.h"
#include "core/database/tenant_write_guard.h"
#include "core/database/watched_query.h"
#include "core/utils/stream.h"

#include <qcoro/qcorotask.h>

#include <optional>
#include <type_traits>

class DatabaseOps;

// A group of writes that runs as one unit on the worker: all of them, or
// (on the first failure) none. Built on the UI thread; each write is
// validated as it is added.
class Batch {
public:
    template <TableData T>
    void insert(const T &data, InsertMode mode = InsertMode::Insert, const QStringList &conflictTarget = {})
    {
        add(prepareInsert(data, mode, conflictTarget).statement, T::Table::entityName(), insertKind(mode));
    }
    template <TableData T> void insertAll(const QList<T> &rows, InsertMode mode = InsertMode::Insert)
    {
        for (const auto &row : rows) {
            insert(row, mode);
        }
    }
    template <TableData T> void update(const T &companion, const SqlExpr &where)
    {
        if (auto statement = prepareUpdate(companion, where)) {
            add(*statement, T::Table::entityName(), UpdateKind::Update);
        }
    }
    template <typename Table> void deleteWhere(const Table &table, const SqlExpr &where)
    {
        add(buildDelete(table.aliasedInfo(), where), Table::entityName(), UpdateKind::Delete);
    }
    // A raw write; writesTables names every table it changes.
    void customStatement(const QString &sql, const QList<SqlValue> &args, const QStringList &writesTables);

    const QList<SqlStatement> &statements() const { return m_statements; }
    const QList<TableUpdate> &updates() const { return m_updates; }

    static UpdateKind insertKind(InsertMode mode)
    {
        return mode == InsertMode::InsertOrUpdate ? UpdateKind::Update : UpdateKind::Insert;
    }

private:
    void add(SqlStatement statement, const QString &table, UpdateKind kind);

    QList<SqlStatement> m_statements;
    QList<TableUpdate> m_updates;
};

template <typename Table> class SelectStatement;
class JoinedSelect;

class DatabaseOps {
public:
    DatabaseOps(const DatabaseOps &) = delete;
    DatabaseOps &operator=(const DatabaseOps &) = delete;

    // ---- writes

    // Inserts a companion or row; returns its id (the client-default or given
    // id, else the one SQLite assigned). InsertOrUpdate is an upsert on the
    // primary key (or conflictTarget) that sets the carried columns.
    template <TableData T>
    QCoro::Task<qint64> insert(const T &data, InsertMode mode = InsertMode::Insert,
                               const QStringList &conflictTarget = {})
    {
        PreparedInsert prepared = prepareInsert(data, mode, conflictTarget);
        TenantWriteGuardInterceptor::_check(prepared.statement.sql);
        return runInsert(std::move(prepared), {T::Table::entityName(), Batch::insertKind(mode)});
    }
    template <TableData T> QCoro::Task<qint64> insertOrIgnore(const T &data)
    {
        return insert(data, InsertMode::InsertOrIgnore);
    }
    template <TableData T> QCoro::Task<qint64> insertOrUpdate(const T &data)
    {
        return insert(data, InsertMode::InsertOrUpdate);
    }

    // Writes the companion's present values into the rows matching where;
    // returns the number of changed rows.
    template <TableData T> QCoro::Task<int> update(const T &companion, const SqlExpr &where)
    {
        std::optional<SqlStatement> statement = prepareUpdate(companion, where);
        if (!statement) {
            return nothingToDo();
        }
        TenantWriteGuardInterceptor::_check(statement->sql);
        return runWrite(std::move(*statement), {{T::Table::entityName(), UpdateKind::Update}});
    }

    // Deletes the rows matching where (every row for an empty condition).
    template <typename Table> QCoro::Task<int> deleteWhere(const Table &table, const SqlExpr &where)
    {
        SqlStatement statement = buildDelete(table.aliasedInfo(), where);
        TenantWriteGuardInterceptor::_check(statement.sql);
        return runWrite(std::move(statement), {{Table::entityName(), UpdateKind::Delete}});
    }

    // A raw statement; writesTables names every table it changes (counted
    // as deletes for the watched queries). Returns the changed row count.
    QCoro::Task<int> customStatement(const QString &sql, const QList<SqlValue> &args = {},
                                     const QStringList &writesTables = {});

    // Runs the writes the builder adds, as one unit; nothing runs when any
    // statement is refused by the guard or fails validation.
    QCoro::Task<void> batch(const std::function<void(Batch &)> &build);

    // ---- reads

    template <typename Table> SelectStatement<Table> select(const Table &table);

    // A raw query; readsTables names every table it reads.
    QCoro::Task<QList<SqlRow>> customSelect(const QString &sql, const QList<SqlValue> &args = {},
                                            const QStringList &readsTables = {});
    Stream<QList<SqlRow>> watchCustomSelect(const QString &sql, const QList<SqlValue> &args,
                                            const QStringList &readsTables);

    // ---- transactions

    // Runs body(tx) between BEGIN and COMMIT, holding the connection: other
    // statements wait until it ends. A body that throws rolls back and the
    // error reaches the caller. Watched queries re-run after the commit.
    template <typename Body> auto transaction(Body body) -> std::invoke_result_t<Body, DatabaseOps &>
    {
        using Task = std::invoke_result_t<Body, DatabaseOps &>;
        return transactionImpl<Task>(std::move(body));
    }

    // ---- running on the worker (also the base of the typed operations)

    // Runs job on the worker after the transaction gate; updates are
    // announced when it has run (after the commit inside a transaction).
    template <typename R>
    QCoro::Task<R> run(std::function<R(SqliteConnection &)> job, QList<TableUpdate> updates = {})
    {
        auto worker = usableWorker();
        co_await GateEntry{&worker->gate(), m_transactionToken, nullptr};
        if constexpr (std::is_void_v<R>) {
            co_await WorkerCall<void>(worker, std::move(job));
            announce(worker, updates);
        } else {
            R result = co_await WorkerCall<R>(worker, std::move(job));
            announce(worker, updates);
            co_return result;
        }
    }

    // A stream of job's result: emitted when listened to and again after
    // every write that touches one of tables.
    template <typename T>
    Stream<T> watch(std::function<T(SqliteConnection &)> job, const QStringList &tables)
    {
        auto worker = usableWorker();
        auto run = [worker, job]() { return runDetached<T>(worker, job); };
        return WatchedQuery<T>::create(worker, QSet<QString>(tables.begin(), tables.end()), std::move(run));
    }

protected:
    explicit DatabaseOps(std::shared_ptr<DatabaseWorker> worker) : m_worker(std::move(worker)) {}
    ~DatabaseOps() = default;

    // Further statements fail; the worker stops once no opener holds it.
    void releaseWorker() { m_worker.reset(); }
    const std::shared_ptr<DatabaseWorker> &worker() const { return m_worker; }

private:
    // Waits at the transaction gate: passes at once unless a transaction
    // other than the caller's holds the connection or statements wait
    // before it. With takeAs set, the caller becomes the holder.
    struct GateEntry {
        DatabaseWorker::Gate *gate;
        const void *token;
        const void *takeAs;

        bool await_ready()
        {
            if (takeAs) {
                if (!gate->owner() && gate->mayPass(nullptr)) {
                    gate->take(takeAs);
                    return true;
                }
                return false;
            }
            return gate->mayPass(token);
        }
        void await_suspend(std::coroutine_handle<> handle) { gate->wait(handle, takeAs); }
        void await_resume() const noexcept {}
    };

    // A transaction's handle: its statements pass the gate it holds.
    class TransactionOps;

    std::shared_ptr<DatabaseWorker> usableWorker() const;
    void announce(const std::shared_ptr<DatabaseWorker> &worker, const QList<TableUpdate> &updates);
    QCoro::Task<qint64> runInsert(PreparedInsert prepared, TableUpdate update);
    QCoro::Task<int> runWrite(SqlStatement statement, QList<TableUpdate> updates);
    static QCoro::Task<int> nothingToDo();

    // A run outside any transaction, for watched queries; holds the worker.
    template <typename T>
    static QCoro::Task<T> runDetached(std::shared_ptr<DatabaseWorker> worker, std::function<T(SqliteConnection &)> job)
    {
        co_await GateEntry{&worker->gate(), nullptr, nullptr};
        co_return co_await WorkerCall<T>(worker, std::move(job));
    }

    QCoro::Task<void> beginTransaction(std::shared_ptr<DatabaseWorker> worker, const void *token);
    QCoro::Task<void> endTransaction(std::shared_ptr<DatabaseWorker> worker, bool commit);

    template <typename Task, typename Body> Task transactionImpl(Body body);

    std::shared_ptr<DatabaseWorker> m_worker;
    // Set on a transaction's handle: the gate lets its statements pass.
    const void *m_transactionToken = nullptr;
    // Inside a transaction: updates announced after the commit.
    QList<TableUpdate> *m_deferredUpdates = nullptr;
};

class DatabaseOps::TransactionOps : public DatabaseOps {
public:
    explicit TransactionOps(std::shared_ptr<DatabaseWorker> worker) : DatabaseOps(std::move(worker))
    {
        m_transactionToken = this;
        m_deferredUpdates = &updates;
    }
    QList<TableUpdate> updates;
};

namespace database_detail {
template <typename T> struct TaskValue;
template <typename T> struct TaskValue<QCoro::Task<T>> {
    using type = T;
};
} // namespace database_detail

template <typename Task, typename Body> Task DatabaseOps::transactionImpl(Body body)
{
    using R = typename database_detail::TaskValue<Task>::type;
    if (m_transactionToken) {
        // Already inside a transaction: the body joins it.
        co_return co_await body(*this);
    }
    auto worker = usableWorker();
    TransactionOps tx(worker);
    co_await beginTransaction(worker, &tx);

    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<R>, bool, R>> result;
    try {
        if constexpr (std::is_void_v<R>) {
            co_await body(static_cast<DatabaseOps &>(tx));
            result.emplace(true);
        } else {
            result.emplace(co_await body(static_cast<DatabaseOps &>(tx)));
        }
    } catch (...) {
        error = std::current_exception();
    }
    try {
        co_await endTransaction(worker, !error);
    } catch (...) {
        if (!error) {
            error = std::current_exception();
        }
    }
    if (error) {
        std::rethrow_exception(error);
    }
    worker->notifyUpdates(tx.updates);
    if constexpr (!std::is_void_v<R>) {
        co_return std::move(*result);
    }
}

// The fluent part shared by the SELECT builders.
template <typename Self> class SelectBuilder {
public:
    // Conditions given in several calls must all hold.
    Self &where(const SqlExpr &condition)
    {
        m_query.where = m_query.where && condition;
        return self();
    }
    Self &orderBy(const QList<OrderingTerm> &terms)
    {
        m_query.orderBy += terms;
        return self();
    }
    Self &limit(qint64 count, std::optional<qint64> offset = std::nullopt)
    {
        m_query.limit = count;
        m_query.offset = offset;
        return self();
    }
    const SelectQuery &query() const { return m_query; }

protected:
    Self &self() { return static_cast<Self &>(*this); }
    SelectQuery m_query;
};

// A typed SELECT on one table, built fluently and run with get(),
// getSingle(), getSingleOrNull() or watch().
template <typename Table> class SelectStatement : public SelectBuilder<SelectStatement<Table>> {
public:
    using Row = typename Table::Row;

    SelectStatement(DatabaseOps *ops, const Table &table) : m_ops(ops)
    {
        this->m_query.from = table.aliasedInfo();
    }

    JoinedSelect join(const QList<JoinClause> &joins) const;

    QCoro::Task<QList<Row>> get() const { return m_ops->run<QList<Row>>(job(), {}); }
    // Exactly one row, else SqlError.
    QCoro::Task<Row> getSingle() const { return m_ops->run<Row>(singleJob(), {}); }
    // None or one row; more than one is a SqlError.
    QCoro::Task<std::optional<Row>> getSingleOrNull() const
    {
        return m_ops->run<std::optional<Row>>(singleOrNullJob(), {});
    }
    Stream<QList<Row>> watch() const { return m_ops->watch<QList<Row>>(job(), m_query.readTables()); }
    Stream<std::optional<Row>> watchSingleOrNull() const
    {
        return m_ops->watch<std::optional<Row>>(singleOrNullJob(), m_query.readTables());
    }

private:
    std::function<QList<Row>(SqliteConnection &)> job() const
    {
        return [statement = m_query.toStatement()](SqliteConnection &db) {
            QList<Row> rows;
            for (const SqlRow &row : db.query(statement)) {
                rows.append(Table::map(row));
            }
            return rows;
        };
    }
    std::function<std::optional<Row>(SqliteConnection &)> singleOrNullJob() const
    {
        return [rowsOf = job()](SqliteConnection &db) -> std::optional<Row> {
            const QList<Row> rows = rowsOf(db);
            if (rows.size() > 1) {
                throw SqlError(QStringLiteral("Expected at most one row, got %1").arg(rows.size()));
            }
            return rows.isEmpty() ? std::nullopt : std::optional<Row>(rows.first());
        };
    }
    std::function<Row(SqliteConnection &)> singleJob() const
    {
        return [rowOf = singleOrNullJob()](SqliteConnection &db) {
            std::optional<Row> row = rowOf(db);
            if (!row) {
                throw SqlError(QStringLiteral("Expected exactly one row, got none"));
            }
            return *row;
        };
    }

    using SelectBuilder<SelectStatement<Table>>::m_query;
    DatabaseOps *m_ops;
};

// A SELECT over joined tables; each result row is read per table.
class JoinedSelect : public SelectBuilder<JoinedSelect> {
public:
    JoinedSelect(DatabaseOps *ops, SelectQuery query) : m_ops(ops) { m_query = std::move(query); }

    QCoro::Task<QList<TypedResult>> get() const { return m_ops->run<QList<TypedResult>>(job(), {}); }
    Stream<QList<TypedResult>> watch() const
    {
        return m_ops->watch<QList<TypedResult>>(job(), m_query.readTables());
    }

private:
    std::function<QList<TypedResult>(SqliteConnection &)> job() const;

    DatabaseOps *m_ops;
};

template <typename Table> JoinedSelect SelectStatement<Table>::join(const QList<JoinClause> &joins) const
{
    SelectQuery query = m_query;
    query.joins += joins;
    return JoinedSelect(m_ops, std::move(query));
}

template <typename Table> SelectStatement<Table> DatabaseOps::select(const Table &table)
{
    return SelectStatement<Table>(this, table);
}
