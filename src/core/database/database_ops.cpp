// Non-template parts of the database operations: raw SQL, batches,
// transactions and the guard's check on the worker.
#include "core/database/database_ops.h"

#include "core/database/sql/sql_exceptions.h"

void Batch::customStatement(const QString &sql, const QList<SqlValue> &args)
{
    m_statements.append({sql, args, true});
}

void DatabaseOps::releaseWorker()
{
    if (m_worker) {
        const auto worker = std::exchange(m_worker, {});
        worker->release();
    }
}

SqliteConnection::AccessCheck DatabaseOps::guardCheck(TenantWriteGuard::State guard)
{
    if (!guard.refusesWrites()) {
        return {};
    }
    return [guard](const StatementAccess &access) { TenantWriteGuardInterceptor::_check(guard, access); };
}

QCoro::Task<int> DatabaseOps::writeTask(CallContext context, SqlStatement statement)
{
    std::function<int(SqliteConnection &)> job = [statement](SqliteConnection &db) { return db.execute(statement); };
    QCoro::Task<int> task = runTask<int>(std::move(context), std::move(job));
    co_return co_await std::move(task);
}

QCoro::Task<int> DatabaseOps::customStatement(const QString &sql, const QList<SqlValue> &args)
{
    return writeTask(context(), SqlStatement{sql, args, true});
}

QCoro::Task<void> DatabaseOps::batch(const std::function<void(Batch &)> &build)
{
    return batchTask(context(), build);
}

QCoro::Task<void> DatabaseOps::batchTask(CallContext context, std::function<void(Batch &)> build)
{
    Batch batch;
    build(batch);
    std::function<void(SqliteConnection &)> job = [statements = batch.statements()](SqliteConnection &db) {
        // The guard sees every statement before any of them runs: one
        // refused statement refuses the whole batch.
        for (const auto &statement : statements) {
            db.check(statement);
        }
        if (statements.isEmpty()) {
            return;
        }
        // Inside a transaction the batch is part of it; otherwise it is its own.
        const bool ownTransaction = !db.inTransaction();
        if (ownTransaction) {
            db.execute(QStringLiteral("BEGIN"));
        }
        try {
            for (const auto &statement : statements) {
                db.execute(statement);
            }
        } catch (...) {
            if (ownTransaction && db.inTransaction()) {
                db.execute(QStringLiteral("ROLLBACK"));
            }
            throw;
        }
        if (ownTransaction) {
            db.execute(QStringLiteral("COMMIT"));
        }
    };
    QCoro::Task<void> task = runTask<void>(std::move(context), std::move(job));
    co_await std::move(task);
}

QCoro::Task<QList<SqlRow>> DatabaseOps::customSelect(const QString &sql, const QList<SqlValue> &args)
{
    return runTask<QList<SqlRow>>(
        context(), [statement = SqlStatement{sql, args, true}](SqliteConnection &db) { return db.query(statement); });
}

Stream<QList<SqlRow>> DatabaseOps::watchCustomSelect(const QString &sql, const QList<SqlValue> &args)
{
    return watch<QList<SqlRow>>(
        [statement = SqlStatement{sql, args, true}](SqliteConnection &db) { return db.query(statement); });
}

QCoro::Task<void> DatabaseOps::beginTransaction(CallContext context, const void *token)
{
    co_await GateEntry{&context.worker->gate(), nullptr, token};
    std::exception_ptr error;
    WorkerCall<void> call(context.worker, [](SqliteConnection &db) { db.execute(QStringLiteral("BEGIN")); });
    try {
        co_await call;
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        context.worker->gate().release();
        std::rethrow_exception(error);
    }
}

QCoro::Task<void> DatabaseOps::endTransaction(CallContext context, bool commit)
{
    std::exception_ptr error;
    WorkerCall<void> call(context.worker, [commit](SqliteConnection &db) {
            if (!db.inTransaction()) {
                return; // SQLite already rolled it back
            }
            if (commit) {
                try {
                    db.execute(QStringLiteral("COMMIT"));
                    return;
                } catch (...) {
                    if (db.inTransaction()) {
                        db.execute(QStringLiteral("ROLLBACK"));
                    }
                    throw;
                }
            }
            db.execute(QStringLiteral("ROLLBACK"));
    });
    try {
        co_await call;
    } catch (...) {
        error = std::current_exception();
    }
    context.worker->gate().release();
    if (error) {
        std::rethrow_exception(error);
    }
}

std::function<QList<TypedResult>(SqliteConnection &)> JoinedSelect::job() const
{
    return [statement = m_query.toStatement()](SqliteConnection &db) {
        QList<TypedResult> results;
        for (SqlRow &row : db.query(statement)) {
            results.append(TypedResult(std::move(row)));
        }
        return results;
    };
}
