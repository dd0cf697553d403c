// The operations of the database object: typed inserts, updates, deletes,
// selects, watch streams, batches, transactions and raw SQL. Every call is
// made on the UI thread and returns a QCoro::Task; the statement itself runs
// on the database worker: writes, raw SQL and everything inside a
// transaction on its writer, typed selects and watched queries outside
// transactions on its reader (after the writes called before them).
//
// Every failure travels through the returned task, never out of the call:
// validation (InvalidDataException), the tenant write guard
// (ReadOnlyTenantException), SQLite's errors and a closed database
// (SqlError). A write is handed to the worker as it was given; there it is
// validated, gets its client-default ids and its statement, SQLite prepares
// it, the guard checks the tables SQLite says it writes, and only then does
// it run. When a write has committed, every watched query that reads a table
// it touched runs again (or re-reads just the rows it changed).
//
// The coroutines here never touch the database object after they suspend:
// what they need is copied into the coroutine first (CallContext), so a
// database closed or destroyed while a statement runs is no hazard.
//
// Inside transaction(), use the handle the body receives: statements through
// the database object itself wait until the transaction has ended.
#pragma once

#include "core/database/database_worker.h"
#include "core/database/lent_argument.h"
#include "core/database/select_statement.h"
#include "core/database/sql/sql_exceptions.h"
#include "core/database/sql/statements.h"
#include "core/database/tenant_write_guard.h"
#include "core/database/watched_query.h"
#include "core/database/watched_rows.h"
#include "core/utils/stream.h"

#include <qcoro/qcorotask.h>

#include <optional>
#include <type_traits>

// A group of writes that runs as one unit on the worker: all of them, or
// (on the first failure) none. Adding a write only records it (a copy of the
// row or companion; a list given to insertAll is shared, not copied): each
// write is validated and its statement built on the worker, so a batch of
// any size costs the calling thread next to nothing.
class Batch {
public:
    // One recorded write, run on the worker: check() has SQLite prepare its
    // statements for the guard without running them; run() validates and
    // runs them.
    class Entry {
    public:
        virtual ~Entry() = default;
        virtual void check(SqliteConnection &db) const = 0;
        virtual void run(SqliteConnection &db) const = 0;
    };

    template <TableData T>
    void insert(const T &data, InsertMode mode = InsertMode::Insert, const QStringList &conflictTarget = {})
    {
        // Consecutive inserts of one kind share an entry.
        auto *last = m_entries.isEmpty() ? nullptr : dynamic_cast<InsertEntry<T> *>(m_entries.last().get());
        if (last && last->mode == mode && last->conflictTarget == conflictTarget) {
            last->rows.append(data);
        } else {
            m_entries.append(std::make_shared<InsertEntry<T>>(QList<T>{data}, mode, conflictTarget));
        }
    }
    template <TableData T> void insertAll(const QList<T> &rows, InsertMode mode = InsertMode::Insert)
    {
        m_entries.append(std::make_shared<InsertEntry<T>>(rows, mode, QStringList()));
    }
    template <TableData T> void update(const T &companion, const SqlExpr &where)
    {
        m_entries.append(std::make_shared<UpdateEntry<T>>(companion, where));
    }
    template <typename Table> void deleteWhere(const Table &table, const SqlExpr &where)
    {
        m_entries.append(std::make_shared<StatementEntry>(buildDelete(table.aliasedInfo(), where)));
    }
    // A raw write; the tables it changes are those SQLite reports.
    void customStatement(const QString &sql, const QList<SqlValue> &args = {});

    using Entries = QList<std::shared_ptr<Entry>>;
    const Entries &entries() const { return m_entries; }
    // Runs the entries on the worker as one unit, every statement checked
    // before any runs.
    static void runEntries(SqliteConnection &db, const Entries &entries);

private:
    template <TableData T> struct InsertEntry : Entry {
        InsertEntry(QList<T> rows, InsertMode mode, QStringList conflictTarget)
            : rows(std::move(rows)), mode(mode), conflictTarget(std::move(conflictTarget))
        {
        }
        void check(SqliteConnection &db) const override
        {
            QSet<QString> checked;
            for (const T &row : rows) {
                const QString sql = insertSqlOf(row, mode, conflictTarget);
                if (!checked.contains(sql)) {
                    db.check(SqlStatement{sql});
                    checked.insert(sql);
                }
            }
        }
        void run(SqliteConnection &db) const override
        {
            for (const T &row : rows) {
                const RowInsert insert = rowInsert(row, mode, conflictTarget);
                db.executeRow(insert.sql, insert.values);
            }
        }
        QList<T> rows;
        InsertMode mode;
        QStringList conflictTarget;
    };
    template <TableData T> struct UpdateEntry : Entry {
        UpdateEntry(T companion, SqlExpr where) : companion(std::move(companion)), where(std::move(where)) {}
        void check(SqliteConnection &db) const override
        {
            if (const auto statement = prepareUpdate(companion, where)) {
                db.check(*statement);
            }
        }
        void run(SqliteConnection &db) const override
        {
            if (const auto statement = prepareUpdate(companion, where)) {
                db.execute(*statement);
            }
        }
        T companion;
        SqlExpr where;
    };
    struct StatementEntry : Entry {
        explicit StatementEntry(SqlStatement statement) : statement(std::move(statement)) {}
        void check(SqliteConnection &db) const override { db.check(statement); }
        void run(SqliteConnection &db) const override { db.execute(statement); }
        SqlStatement statement;
    };

    Entries m_entries;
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
        // Validated and built on the worker, from the caller's row in place.
        return runTask<qint64>(context(), InsertJob<T>{LentArgument<T>(data), mode, conflictTarget});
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
        return runTask<int>(context(), UpdateJob<T>{LentArgument<T>(companion), where});
    }

    // Deletes the rows matching where (every row for an empty condition).
    template <typename Table> QCoro::Task<int> deleteWhere(const Table &table, const SqlExpr &where)
    {
        return runTask<int>(context(), [statement = buildDelete(table.aliasedInfo(), where)](SqliteConnection &db) {
            return db.execute(statement);
        });
    }

    // A raw statement; the tables it changes are those SQLite reports, each
    // counted as written in an unknown way. Returns the changed row count.
    QCoro::Task<int> customStatement(const QString &sql, const QList<SqlValue> &args = {});

    // Runs the writes the builder adds, as one unit; nothing runs when the
    // builder fails, a write fails validation or the guard refuses any
    // statement of it.
    QCoro::Task<void> batch(const std::function<void(Batch &)> &build);

    // ---- reads

    template <typename Table> SelectStatement<Table> select(const Table &table);

    // A raw query; the tables it reads are those SQLite reports.
    QCoro::Task<QList<SqlRow>> customSelect(const QString &sql, const QList<SqlValue> &args = {});
    Stream<QList<SqlRow>> watchCustomSelect(const QString &sql, const QList<SqlValue> &args = {});

    // ---- transactions

    // Runs body(tx) between BEGIN and COMMIT, holding the connection: other
    // statements wait until it ends. A body that throws rolls back and the
    // error reaches the caller. Watched queries re-run after the commit.
    template <typename Body> auto transaction(Body body) -> std::invoke_result_t<Body, DatabaseOps &>
    {
        using Task = std::invoke_result_t<Body, DatabaseOps &>;
        if (m_transactionToken) {
            // Already inside a transaction: the body joins it.
            return body(*this);
        }
        return transactionTask<Task>(context(), std::move(body));
    }

    // ---- running on the worker (also the base of the typed operations)

    // Runs job on the worker after the transaction gate.
    template <typename R> QCoro::Task<R> run(std::function<R(SqliteConnection &)> job)
    {
        return runTask<R>(context(), std::move(job));
    }

    // A stream of job's result: emitted when listened to and again after
    // every committed write that touches one of the tables it read.
    template <typename T> Stream<T> watch(std::function<T(SqliteConnection &)> job)
    {
        auto run = [worker = m_worker, job = watchJob<T>(std::move(job))]() {
            return readTask<WatchResult<T>>(CallContext{worker, nullptr, TenantWriteGuard::state()},
                                            std::function<WatchResult<T>(SqliteConnection &)>(job));
        };
        return WatchedQuery<T>::create(m_worker, std::move(run));
    }

    // The stream of a typed select of one table that can be patched (see
    // watched_rows.h): changed rows of its table are read again alone.
    template <typename Row> Stream<QList<Row>> watchRows(SelectQuery query, RowOrder order)
    {
        using Snapshot = RowSnapshot<Row>;
        auto worker = m_worker;
        auto whole = [worker, query, order]() {
            std::function<Snapshot(SqliteConnection &)> job = [query, order](SqliteConnection &db) {
                return readSnapshot<Row>(db, query, order);
            };
            return readTask<WatchResult<Snapshot>>(CallContext{worker, nullptr, TenantWriteGuard::state()},
                                                   watchJob<Snapshot>(std::move(job)));
        };
        auto patch = [worker, query, order](Snapshot last, QSet<qint64> rows) {
            std::function<Patched<Snapshot>(SqliteConnection &)> job =
                [query, order, last = std::move(last), rows = std::move(rows)](SqliteConnection &db) mutable {
                    return patchSnapshot<Row>(db, query, order, std::move(last), rows);
                };
            return readTask<Patched<Snapshot>>(CallContext{worker, nullptr, TenantWriteGuard::state()},
                                               std::move(job));
        };
        const QString table = query.from.entityName;
        return WatchedQuery<QList<Row>, Snapshot>::create(m_worker, std::move(whole), std::move(patch), table);
    }

    // A read: inside a transaction through it (it sees the transaction's
    // writes), otherwise on the reader.
    template <typename R> QCoro::Task<R> read(std::function<R(SqliteConnection &)> job)
    {
        if (m_transactionToken) {
            return run<R>(std::move(job));
        }
        return readTask<R>(context(), std::move(job));
    }

protected:
    explicit DatabaseOps(std::shared_ptr<DatabaseWorker> worker, bool syncWrites = false)
        : m_worker(std::move(worker)), m_syncWrites(syncWrites)
    {
    }
    ~DatabaseOps() = default;

    // Whether this handle's writes are a sync's (tenant_write_guard.h).
    bool syncWrites() const { return m_syncWrites; }
    // Forgets the worker without letting go of it as an opener: for a
    // handle that never was one.
    void dropWorker() { m_worker.reset(); }

    // This opener lets go of the worker: further statements fail; the worker
    // stops once no opener holds it.
    void releaseWorker();
    const std::shared_ptr<DatabaseWorker> &worker() const { return m_worker; }

private:
    // Everything a call needs, taken when it is made: the coroutines use
    // this, never the database object, once they have suspended.
    struct CallContext {
        std::shared_ptr<DatabaseWorker> worker;
        // The transaction whose handle made the call, or null.
        const void *transaction = nullptr;
        TenantWriteGuard::State guard;
    };
    CallContext context() const
    {
        return {m_worker, m_transactionToken, TenantWriteGuard::state(m_syncWrites)};
    }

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

    static SqliteConnection::AccessCheck guardCheck(TenantWriteGuard::State guard);

    // The jobs of insert() and update(). Each reads the caller's row in
    // place; an insert binds the row's values straight from it, and its read
    // ends once they are bound, before the statement runs.
    template <TableData T> struct InsertJob {
        LentArgument<T> data;
        InsertMode mode;
        QStringList conflictTarget;

        void secureArguments() { data.secure(); }
        qint64 operator()(SqliteConnection &db)
        {
            std::optional<qint64> id;
            const int changed = data.read([&](const T &row, auto &done) {
                const RowInsert insert = rowInsert(row, mode, conflictTarget);
                id = insert.id;
                return db.executeRow(insert.sql, insert.values, [&done] { done(); });
            });
            if (id) {
                return *id;
            }
            return changed > 0 ? db.lastInsertRowId() : qint64(0);
        }
    };
    template <TableData T> struct UpdateJob {
        LentArgument<T> data;
        SqlExpr where;

        void secureArguments() { data.secure(); }
        int operator()(SqliteConnection &db)
        {
            const std::optional<SqlStatement> statement =
                data.read([this](const T &companion, auto &) { return prepareUpdate(companion, where); });
            return statement ? db.execute(*statement) : 0;
        }
    };

    // The job is taken over before the first suspension, while the caller's
    // argument is alive: a coroutine's by-value parameters are copied into
    // its frame by GCC 12, and a job may carry a whole row or result.
    template <typename R, typename Job> static QCoro::Task<R> runTask(CallContext context, Job &&job)
    {
        if (!context.worker) {
            std::rethrow_exception(databaseClosedError());
        }
        WorkerCall<R> call(context.worker, std::forward<Job>(job), guardCheck(context.guard));
        const WriteTicket ticket(context.worker.get());
        GateEntry gate{&context.worker->gate(), context.transaction, nullptr};
        if (!gate.await_ready()) {
            // The caller goes on while the statement waits for the gate.
            call.secureArguments();
            co_await gate;
        }
        if constexpr (std::is_void_v<R>) {
            co_await call;
        } else {
            co_return co_await call;
        }
    }

    // A read outside any transaction: on the reader once the file is open
    // and the writes called before it have ended, so it sees them but does
    // not wait for a transaction in progress.
    template <typename T>
    static QCoro::Task<T> readTask(CallContext context, std::function<T(SqliteConnection &)> &&job)
    {
        if (!context.worker) {
            std::rethrow_exception(databaseClosedError());
        }
        if (!context.worker->hasReader() || !context.worker->isOpened()) {
            // A private in-memory database, or the file's first statement:
            // through the writer, in order.
            QCoro::Task<T> task = runTask<T>(std::move(context), std::move(job));
            co_return co_await std::move(task);
        }
        WorkerCall<T> call(context.worker, std::move(job), {}, DatabaseWorker::Lane::Reader);
        co_await WritesEnded{context.worker.get(), context.worker->lastWrite()};
        co_return co_await call;
    }

    static QCoro::Task<void> batchTask(CallContext context, std::function<void(Batch &)> build);
    static QCoro::Task<void> beginTransaction(CallContext context, const void *token);
    static QCoro::Task<void> endTransaction(CallContext context, bool commit);

    template <typename Task, typename Body> static Task transactionTask(CallContext context, Body body);

    std::shared_ptr<DatabaseWorker> m_worker;
    // Set on a transaction's handle: the gate lets its statements pass.
    const void *m_transactionToken = nullptr;
    // Set on a sync's handle, and on the transactions it opens.
    bool m_syncWrites = false;
};

class DatabaseOps::TransactionOps : public DatabaseOps {
public:
    TransactionOps(std::shared_ptr<DatabaseWorker> worker, bool syncWrites)
        : DatabaseOps(std::move(worker), syncWrites)
    {
        m_transactionToken = this;
    }
};

namespace database_detail {
template <typename T> struct TaskValue;
template <typename T> struct TaskValue<QCoro::Task<T>> {
    using type = T;
};
} // namespace database_detail

template <typename Task, typename Body> Task DatabaseOps::transactionTask(CallContext context, Body body)
{
    using R = typename database_detail::TaskValue<Task>::type;
    if (!context.worker) {
        std::rethrow_exception(databaseClosedError());
    }
    TransactionOps tx(context.worker, context.guard.syncWrite);
    co_await beginTransaction(context, &tx);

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
        co_await endTransaction(context, !error);
    } catch (...) {
        if (!error) {
            error = std::current_exception();
        }
    }
    if (error) {
        std::rethrow_exception(error);
    }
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

    QCoro::Task<QList<Row>> get() const;
    // Exactly one row, else SqlError.
    QCoro::Task<Row> getSingle() const;
    // None or one row; more than one is a SqlError.
    QCoro::Task<std::optional<Row>> getSingleOrNull() const;
    Stream<QList<Row>> watch() const;
    Stream<std::optional<Row>> watchSingleOrNull() const;

private:
    std::function<QList<Row>(SqliteConnection &)> job() const;
    std::function<std::optional<Row>(SqliteConnection &)> singleOrNullJob() const;
    std::function<Row(SqliteConnection &)> singleJob() const;

    using SelectBuilder<SelectStatement<Table>>::m_query;
    DatabaseOps *m_ops;
};

// A SELECT over joined tables; each result row is read per table.
class JoinedSelect : public SelectBuilder<JoinedSelect> {
public:
    JoinedSelect(DatabaseOps *ops, SelectQuery query) : m_ops(ops) { m_query = std::move(query); }

    QCoro::Task<QList<TypedResult>> get() const { return m_ops->read<QList<TypedResult>>(job()); }
    Stream<QList<TypedResult>> watch() const
    {
        return m_ops->watch<QList<TypedResult>>(job());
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

// The members of SelectStatement are defined out of the class, so not inline:
// each generated table instantiates them once in its own source file
// (explicit instantiation, see tables/table_statements.h) instead of every
// file that runs a select of the table compiling the reads, the watch and
// their coroutines again.
template <typename Table> QCoro::Task<QList<typename Table::Row>> SelectStatement<Table>::get() const
{
    return m_ops->read<QList<Row>>(job());
}

template <typename Table> QCoro::Task<typename Table::Row> SelectStatement<Table>::getSingle() const
{
    return m_ops->read<Row>(singleJob());
}

template <typename Table>
QCoro::Task<std::optional<typename Table::Row>> SelectStatement<Table>::getSingleOrNull() const
{
    return m_ops->read<std::optional<Row>>(singleOrNullJob());
}

template <typename Table> Stream<QList<typename Table::Row>> SelectStatement<Table>::watch() const
{
    if (const std::optional<RowOrder> order = patchableOrder(m_query)) {
        return m_ops->template watchRows<Row>(m_query, *order);
    }
    return m_ops->watch<QList<Row>>(job());
}

template <typename Table> Stream<std::optional<typename Table::Row>> SelectStatement<Table>::watchSingleOrNull() const
{
    return m_ops->watch<std::optional<Row>>(singleOrNullJob());
}

template <typename Table>
std::function<QList<typename Table::Row>(SqliteConnection &)> SelectStatement<Table>::job() const
{
    return [statement = m_query.toStatement()](SqliteConnection &db) {
        QList<Row> rows;
        db.forEachRow(statement, [&rows](const SqlCursor &row) { rows.append(Row::fromCursor(row)); });
        return rows;
    };
}

template <typename Table>
std::function<std::optional<typename Table::Row>(SqliteConnection &)> SelectStatement<Table>::singleOrNullJob() const
{
    return [rowsOf = job()](SqliteConnection &db) -> std::optional<Row> {
        const QList<Row> rows = rowsOf(db);
        if (rows.size() > 1) {
            throw SqlError(QStringLiteral("Expected at most one row, got %1").arg(rows.size()));
        }
        return rows.isEmpty() ? std::nullopt : std::optional<Row>(rows.first());
    };
}

template <typename Table>
std::function<typename Table::Row(SqliteConnection &)> SelectStatement<Table>::singleJob() const
{
    return [rowOf = singleOrNullJob()](SqliteConnection &db) {
        std::optional<Row> row = rowOf(db);
        if (!row) {
            throw SqlError(QStringLiteral("Expected exactly one row, got none"));
        }
        return *row;
    };
}

template <typename Table> SelectStatement<Table> DatabaseOps::select(const Table &table)
{
    return SelectStatement<Table>(this, table);
}

// Every generated table's SelectStatement is instantiated once, in its own
// generated source file.
#include "core/database/tables/table_statements.h"
