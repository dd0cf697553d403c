// Non-template parts of the database operations: raw SQL, batches,
// transactions and the guard's check on the worker.
#include "core/database/database_ops.h"

#include "core/database/sql/sql_exceptions.h"

void Batch::customStatement(const QString &sql, const QList<SqlValue> &args)
{
    m_entries.append(std::make_shared<StatementEntry>(SqlStatement{sql, args, true}));
}

void Batch::runEntries(SqliteConnection &db, const Entries &entries)
{
    // The guard sees every statement before any of them runs: one refused
    // statement refuses the whole batch.
    for (const auto &entry : entries) {
        entry->check(db);
    }
    // Without entries there is nothing to undo, so no savepoint is opened.
    if (entries.isEmpty()) {
        return;
    }
    // A savepoint: its own transaction outside one, a part that fails whole
    // inside one.
    const QString savepoint = QStringLiteral("vantoro_batch");
    db.execute(QStringLiteral("SAVEPOINT ") + savepoint);
    try {
        for (const auto &entry : entries) {
            entry->run(db);
        }
    } catch (...) {
        if (db.inTransaction()) {
            try {
                // ROLLBACK TO undoes the writes but leaves the savepoint open. The RELEASE after
                // it removes the savepoint; without it, a batch run outside a transaction would
                // leave one open on the connection.
                db.execute(QStringLiteral("ROLLBACK TO ") + savepoint);
                db.execute(QStringLiteral("RELEASE ") + savepoint);
            } catch (...) {
                // SQLite ended the transaction itself; the first error counts.
            }
        }
        throw;
    }
    db.execute(QStringLiteral("RELEASE ") + savepoint);
}

void DatabaseOps::releaseWorker()
{
    if (m_worker) {
        // The member is emptied before release() runs, so this object already counts as closed by
        // then, and the local pointer keeps the worker alive during the call. A repeated call
        // finds no worker and does nothing.
        const auto worker = std::exchange(m_worker, {});
        worker->release();
    }
}

SqliteConnection::AccessCheck DatabaseOps::guardCheck(TenantWriteGuard::State guard)
{
    // An empty check means the statement runs unguarded. Otherwise the lambda keeps its own copy
    // of the state, so the decision rests on the state taken when the call was made, not when the
    // worker gets to it.
    if (!guard.refusesWrites()) {
        return {};
    }
    return [guard](const StatementAccess &access) { TenantWriteGuardInterceptor::_check(guard, access); };
}

QCoro::Task<int> DatabaseOps::customStatement(const QString &sql, const QList<SqlValue> &args)
{
    return runTask<int>(context(), [statement = SqlStatement{sql, args, true}](SqliteConnection &db) {
        return db.execute(statement);
    });
}

QCoro::Task<void> DatabaseOps::batch(const std::function<void(Batch &)> &build)
{
    return batchTask(context(), build);
}

QCoro::Task<void> DatabaseOps::batchTask(CallContext context, std::function<void(Batch &)> build)
{
    Batch batch;
    // The builder runs inside the coroutine, so an exception it throws travels through the
    // returned task, and no job has been made by then.
    build(batch);
    std::function<void(SqliteConnection &)> job = [entries = batch.entries()](SqliteConnection &db) {
        Batch::runEntries(db, entries);
    };
    QCoro::Task<void> task = runTask<void>(std::move(context), std::move(job));
    co_await std::move(task);
}

QCoro::Task<QList<SqlRow>> DatabaseOps::customSelect(const QString &sql, const QList<SqlValue> &args)
{
    // Raw SQL may write even when called as a query, so this goes through runTask, with its gate
    // and guard check, and not through read().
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
    // Taking the gate before BEGIN keeps other statements from slipping in between. The token
    // becomes the holder, and calls that carry it pass from then on.
    co_await GateEntry{&context.worker->gate(), nullptr, token};
    std::exception_ptr error;
    WorkerCall<void> call(context.worker, [](SqliteConnection &db) { db.execute(QStringLiteral("BEGIN")); });
    try {
        co_await call;
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        // The gate is already held here. If a failed BEGIN did not give it back, later statements
        // would wait for a transaction that never started.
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
                    // A failed COMMIT can leave the transaction open, for example when the file is
                    // busy. Without this ROLLBACK the next BEGIN on the connection would fail.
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
    // Released after success and failure alike, but only once the worker is done, so waiting
    // statements cannot run inside the ending transaction.
    context.worker->gate().release();
    if (error) {
        std::rethrow_exception(error);
    }
}

std::function<QList<TypedResult>(SqliteConnection &)> JoinedSelect::job() const
{
    // The statement is built now and captured by value, so the job does not depend on the builder
    // still existing when it runs.
    return [statement = m_query.toStatement()](SqliteConnection &db) {
        QList<TypedResult> results;
        TypedResult::Columns columns;
        db.forEachRow(statement, [&](const SqlCursor &row) {
            const int count = row.columnCount();
            // The name-to-index map is made from the first row and shared by the results, which
            // saves a map per row. If two columns have the same name, the later index wins.
            if (!columns) {
                auto names = std::make_shared<QHash<QString, int>>();
                for (int i = 0; i < count; ++i) {
                    names->insert(row.name(i), i);
                }
                columns = std::move(names);
            }
            QList<SqlValue> values;
            values.reserve(count);
            for (int i = 0; i < count; ++i) {
                values.append(row.value(i));
            }
            results.append(TypedResult(columns, std::move(values)));
        });
        return results;
    };
}
