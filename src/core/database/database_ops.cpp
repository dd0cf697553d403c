// Non-template parts of the database operations: raw SQL, batches,
// transactions and the announcement of table updates.
#include "core/database/database_ops.h"

#include "core/database/sql/sql_exceptions.h"

namespace {

// Raw SQL names the tables it writes but not how: each counts as an unknown
// write.
QList<TableUpdate> unknownWrites(const QStringList &tables)
{
    QList<TableUpdate> updates;
    for (const auto &table : tables) {
        updates.append({table, UpdateKind::Unknown});
    }
    return updates;
}

} // namespace

void Batch::add(SqlStatement statement, const QString &table, UpdateKind kind)
{
    m_statements.append(std::move(statement));
    m_updates.append({table, kind});
}

void Batch::customStatement(const QString &sql, const QList<SqlValue> &args, const QStringList &writesTables)
{
    m_statements.append({sql, args});
    m_updates += unknownWrites(writesTables);
}

std::shared_ptr<DatabaseWorker> DatabaseOps::usableWorker() const
{
    if (!m_worker) {
        throw SqlError(QStringLiteral("The database is closed"));
    }
    return m_worker;
}

void DatabaseOps::announce(const std::shared_ptr<DatabaseWorker> &worker, const QList<TableUpdate> &updates)
{
    if (m_deferredUpdates) {
        *m_deferredUpdates += updates;
    } else {
        worker->notifyUpdates(updates);
    }
}

QCoro::Task<qint64> DatabaseOps::runInsert(PreparedInsert prepared, TableUpdate update)
{
    return run<qint64>(
        [prepared](SqliteConnection &db) {
            const int changed = db.execute(prepared.statement);
            if (prepared.id) {
                return *prepared.id;
            }
            return changed > 0 ? db.lastInsertRowId() : qint64(0);
        },
        QList<TableUpdate>{update});
}

QCoro::Task<int> DatabaseOps::runWrite(SqlStatement statement, QList<TableUpdate> updates)
{
    return run<int>([statement](SqliteConnection &db) { return db.execute(statement); }, std::move(updates));
}

QCoro::Task<int> DatabaseOps::nothingToDo()
{
    co_return 0;
}

QCoro::Task<int> DatabaseOps::customStatement(const QString &sql, const QList<SqlValue> &args,
                                              const QStringList &writesTables)
{
    TenantWriteGuardInterceptor::_check(sql);
    return runWrite({sql, args}, unknownWrites(writesTables));
}

QCoro::Task<void> DatabaseOps::batch(const std::function<void(Batch &)> &build)
{
    Batch batch;
    build(batch);
    // The whole batch is checked before any of it runs.
    QStringList texts;
    for (const auto &statement : batch.statements()) {
        texts.append(statement.sql);
    }
    TenantWriteGuardInterceptor::_checkBatch(texts);
    if (batch.statements().isEmpty()) {
        return run<void>([](SqliteConnection &) {}, {});
    }
    return run<void>(
        [statements = batch.statements()](SqliteConnection &db) {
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
        },
        batch.updates());
}

QCoro::Task<QList<SqlRow>> DatabaseOps::customSelect(const QString &sql, const QList<SqlValue> &args,
                                                     const QStringList &readsTables)
{
    Q_UNUSED(readsTables);
    return run<QList<SqlRow>>([statement = SqlStatement{sql, args}](SqliteConnection &db) { return db.query(statement); },
                              {});
}

Stream<QList<SqlRow>> DatabaseOps::watchCustomSelect(const QString &sql, const QList<SqlValue> &args,
                                                     const QStringList &readsTables)
{
    return watch<QList<SqlRow>>(
        [statement = SqlStatement{sql, args}](SqliteConnection &db) { return db.query(statement); }, readsTables);
}

QCoro::Task<void> DatabaseOps::beginTransaction(std::shared_ptr<DatabaseWorker> worker, const void *token)
{
    co_await GateEntry{&worker->gate(), nullptr, token};
    std::exception_ptr error;
    try {
        co_await WorkerCall<void>(worker, [](SqliteConnection &db) { db.execute(QStringLiteral("BEGIN")); });
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        worker->gate().release();
        std::rethrow_exception(error);
    }
}

QCoro::Task<void> DatabaseOps::endTransaction(std::shared_ptr<DatabaseWorker> worker, bool commit)
{
    std::exception_ptr error;
    try {
        co_await WorkerCall<void>(worker, [commit](SqliteConnection &db) {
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
    } catch (...) {
        error = std::current_exception();
    }
    worker->gate().release();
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
