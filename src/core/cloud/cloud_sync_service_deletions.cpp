// Cloud deletes of CloudSyncService and the deletion queue. A delete names
// the cloud row by id and company code. It is queued in pending_deletions
// before it is sent and unqueued when the backend accepted it, so a crash
// during the request cannot leave a cloud row that the next pull would bring
// back to the device.
//
// Only a refusal by the server counts as an attempt of a queued deletion; a
// pass without an answer counts nothing, so a device that stays offline for
// a day abandons no deletion.
#include "core/cloud/cloud_sync_service.h"

#include "core/cloud/cloud_sync_log.h"
#include "core/database/app_database.h"
#include "core/utils/scope_guard.h"

namespace {

const QStringList kDeleteRefusalHints = {
    QStringLiteral(
        "Se code=42501 o il messaggio parla di row-level security: la politica row-level del backend "
        "blocca l'eliminazione."),
    QStringLiteral(
        "Se code=PGRST204 o PGRST205, o il messaggio parla di relazione o tabella mancante: eseguire di "
        "nuovo per intero lo script dello schema del backend."),
};

} // namespace

QCoro::Task<void> CloudSyncService::deleteAndSync(std::shared_ptr<AppDatabase> database, QString companyCode,
                                                  qint64 id, QString table)
{
    const auto self = shared_from_this();
    // The queued pushes of the row go in the same transaction that queues the
    // deletion: no later pass can upsert the row again.
    const auto queue = [companyCode, id, table](DatabaseOps &tx) -> QCoro::Task<qint64> {
        const PendingPushesTable pushes;
        co_await tx.deleteWhere(pushes, pushes.targetTableName.equals(table) && pushes.recordId.equals(id));
        co_return co_await tx.insert(PendingDeletionsCompanion::insert(companyCode, table, id));
    };
    // A statement of its own: GCC 12 destroys a lambda passed by value inside
    // a co_await expression twice.
    QCoro::Task<qint64> queued = database->transaction(queue);
    const qint64 queueRowId = co_await std::move(queued);
    // An upsert of the row already on its way must land before the delete.
    co_await _waitForRowSend(_rowKey(table, id));
    if (co_await pushDeletion(companyCode, id, table)) {
        const PendingDeletionsTable deletions;
        co_await database->deleteWhere(deletions, deletions.id.equals(queueRowId));
        co_return;
    }
    CloudSyncLog::print(
        QStringLiteral("[CloudSync] + Accodata eliminazione: tabella=%1 id=%2 company_code=%3")
            .arg(table)
            .arg(id)
            .arg(companyCode));
    _scheduleQuickRetry();
}

QCoro::Task<bool> CloudSyncService::pushDeletion(QString companyCode, qint64 id, QString table)
{
    co_return co_await _tryDelete(std::move(companyCode), id, std::move(table)) == UpsertOutcome::sent;
}

QCoro::Task<CloudSyncService::UpsertOutcome> CloudSyncService::_tryDelete(QString companyCode, qint64 id,
                                                                          QString table)
{
    const auto self = shared_from_this();
    CloudSyncLog::print(QStringLiteral("[CloudSync] \u2192 DELETE \"%1\" id=%2 company_code=%3\u2026")
                            .arg(table)
                            .arg(id)
                            .arg(companyCode));
    const QString stackLabel = QStringLiteral("[CloudSync] stack trace DELETE \"%1\"").arg(table);
    try {
        const TableQuery query =
            _client->from(table).eq(QStringLiteral("id"), id).eq(QStringLiteral("company_code"), companyCode);
        co_await query.remove();
        CloudSyncLog::print(
            QStringLiteral("[CloudSync] \u2713 DELETE \"%1\" id=%2 riuscita.").arg(table).arg(id));
        co_return UpsertOutcome::sent;
    } catch (const ServerRefusalError &error) {
        CloudSyncLog::printRefusal(
            QStringLiteral("[CloudSync] \u2717 DELETE \"%1\" id=%2 RESPINTA DAL SERVER (non è "
                           "un problema di rete/Firewall).")
                .arg(table)
                .arg(id),
            error, kDeleteRefusalHints, stackLabel);
        // A server that failed (5xx) has not judged the delete: like no
        // answer, it does not use up one of the queued deletion's attempts.
        co_return error.isServerFault() ? UpsertOutcome::networkError : UpsertOutcome::rejected;
    } catch (const std::exception &error) {
        CloudSyncLog::printUnreached(
            QStringLiteral("[CloudSync] \u2717 DELETE \"%1\" id=%2 FALLITA PRIMA DI "
                           "RAGGIUNGERE IL SERVER (probabile Firewall di Windows o assenza "
                           "di rete/DNS).")
                .arg(table)
                .arg(id),
            error, {}, stackLabel);
        co_return UpsertOutcome::networkError;
    }
}

QCoro::Task<void> CloudSyncService::processDeletionQueue(std::shared_ptr<AppDatabase> database)
{
    const auto self = shared_from_this();
    if (_deletionQueueBusy) {
        co_return;
    }
    // Cleared also when the pass fails.
    _deletionQueueBusy = true;
    const ScopeGuard notBusy([this] { _deletionQueueBusy = false; });
    const PendingDeletionsTable t;
    const QList<PendingDeletion> rows =
        co_await database->select(t).where(t.retryCount.isSmallerThan(kMaxDeletionAttempts)).get();
    for (const PendingDeletion &row : rows) {
        // Unlike the push queue, the pass goes on after any failure.
        const UpsertOutcome outcome =
            co_await _tryDelete(row.companyCode, row.remoteRecordId, row.targetTableName);
        if (outcome == UpsertOutcome::sent) {
            co_await database->deleteWhere(t, t.id.equals(row.id));
        } else if (outcome == UpsertOutcome::rejected) {
            const int attempts = row.retryCount + 1;
            PendingDeletionsCompanion counted;
            counted.retryCount = attempts;
            counted.status = attempts < kMaxDeletionAttempts ? PendingDeletionStatus::pending
                                                             : PendingDeletionStatus::failed;
            co_await database->update(counted, t.id.equals(row.id));
        }
    }
}
