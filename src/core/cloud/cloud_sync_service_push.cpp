// The push path of CloudSyncService: every push goes through the local queue
// table pending_pushes. The row map is written (or merged) into the row's
// queue entry before anything is sent, and the entry is removed only after
// the backend accepted exactly the payload it holds. So a crash at any
// instant leaves the write either queued or in the cloud, and a payload
// merged while an older one was in flight is sent afterwards, never dropped.
//
// One upsert per row is in flight at a time (_rowSendsInFlight): a newer
// payload can never overtake an older one on its way to the server.
//
// A whole row is upserted; the map of an update (cloud_row_maps.h,
// isWholeRow) changes the cloud row in place and leaves every other column
// as the cloud holds it. An update whose row the cloud lacks is sent again
// as the whole stored row.
//
// retry_count counts the refusals for good (a 4xx other than 401, 408 and
// 429) of queue passes; an unanswered request or a refusal that may pass
// counts nothing, so a device offline for a day gives up no write. A row at
// kMaxPushRefusals is set aside: it stays in the table, keeps the pull from
// overwriting the local row, and is sent again only by a new write of the
// row, which gives it its attempts back.
#include "core/cloud/cloud_sync_service.h"

#include "core/cloud/cloud_row_maps.h"
#include "core/cloud/cloud_sync_log.h"
#include "core/database/app_database.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/utils/scope_guard.h"
#include "platform/clock.h"

#include <QJsonDocument>

#include <algorithm>

namespace {

QString jsonText(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The queued payload as an object; none when it is no JSON object.
std::optional<QJsonObject> payloadObject(const QString &payloadJson)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(payloadJson.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    return document.object();
}

SqlExpr queuedPushOf(const PendingPushesTable &t, const QString &table, qint64 recordId)
{
    return t.targetTableName.equals(table) && t.recordId.equals(recordId);
}

const QStringList kRefusalHints = {
    QStringLiteral(
        "Se code=42501 o il messaggio parla di row-level security: la politica di isolamento per ditta "
        "del backend richiede una sessione Supabase Auth autenticata e una riga corrispondente nella "
        "tabella dei ruoli utente-ditta; la sola chiave pubblicabile non basta. Cercare nel log, dopo "
        "l'accesso, la riga \"[CloudSync] Sessione Supabase Auth stabilita.\""),
    QStringLiteral(
        "Se code=PGRST204 o PGRST205, o il messaggio parla di relazione, colonna o schema cache "
        "mancante: lo schema cloud è più vecchio del programma. Eseguire di nuovo per intero lo script "
        "dello schema del backend (si può ripetere); se l'errore resta, ricaricare la cache dello schema "
        "del livello REST."),
    QStringLiteral(
        "Se il messaggio parla del token o della API key senza riguardare la sessione autenticata: la "
        "chiave pubblicabile di questa build non appartiene a questo progetto backend."),
};

const QStringList kUnreachedHints = {
    QStringLiteral(
        "Il Firewall di Windows potrebbe bloccare l'eseguibile del programma: consentirlo in "
        "Impostazioni > Privacy e sicurezza > Sicurezza di Windows > Firewall e protezione della rete "
        "> Consenti app attraverso il firewall."),
    QStringLiteral(
        "Verificare la connessione a Internet e che l'indirizzo del progetto backend sia raggiungibile."),
};

} // namespace

QCoro::Task<bool> CloudSyncService::_upsert(QString table, QJsonObject rowMap,
                                            std::optional<QString> onConflict)
{
    const auto self = shared_from_this();
    const qint64 recordId = rowMap.value(QStringLiteral("id")).toInteger();
    const std::shared_ptr<AppDatabase> database = _database;
    co_await _enqueuePush(database, table, recordId, std::move(rowMap), std::move(onConflict));
    const UpsertOutcome outcome = co_await _sendQueuedRow(database, table, recordId);
    if (outcome == UpsertOutcome::sent) {
        co_return true;
    }
    CloudSyncLog::print(QStringLiteral("[CloudSync] + Accodato UPSERT non riuscito: tabella=%1 id=%2")
                            .arg(table)
                            .arg(recordId));
    _scheduleQuickRetry();
    co_return false;
}

QCoro::Task<void> CloudSyncService::_enqueuePush(std::shared_ptr<AppDatabase> database, QString table,
                                                 qint64 recordId, QJsonObject rowMap,
                                                 std::optional<QString> onConflict)
{
    // Read and write in one transaction, so a queue pass or another push of
    // the same row cannot slip in between.
    const auto merge = [table, recordId, rowMap, onConflict](DatabaseOps &tx) -> QCoro::Task<void> {
        const PendingPushesTable t;
        const std::optional<PendingPush> queued =
            co_await tx.select(t).where(queuedPushOf(t, table, recordId)).getSingleOrNull();
        if (!queued) {
            co_await tx.insert(PendingPushesCompanion::insert(table, recordId, jsonText(rowMap),
                                                              {.onConflict = onConflict}));
            co_return;
        }
        // An unreadable payload is replaced by the new map.
        QJsonObject merged = payloadObject(queued->payloadJson).value_or(QJsonObject());
        for (auto it = rowMap.begin(); it != rowMap.end(); ++it) {
            merged.insert(it.key(), it.value());
        }
        PendingPushesCompanion update;
        update.payloadJson = jsonText(merged);
        update.onConflict = onConflict;
        if (queued->retryCount >= kMaxPushRefusals) {
            // A new write of a row set aside: the queue sends it again.
            update.retryCount = 0;
        }
        co_await tx.update(update, t.id.equals(queued->id));
    };
    // The task is made in a statement of its own: GCC 12 destroys a lambda
    // passed by value inside a co_await expression twice.
    QCoro::Task<void> written = database->transaction(merge);
    co_await std::move(written);
}

QString CloudSyncService::_rowKey(const QString &table, qint64 recordId)
{
    return table + QLatin1Char('/') + QString::number(recordId);
}

QCoro::Task<void> CloudSyncService::_waitForRowSend(QString rowKey)
{
    while (const std::shared_ptr<AsyncCompletion> running = _rowSendsInFlight.value(rowKey)) {
        co_await running->wait();
    }
}

QCoro::Task<CloudSyncService::UpsertOutcome>
CloudSyncService::_sendQueuedRow(std::shared_ptr<AppDatabase> database, QString table, qint64 recordId)
{
    const QString key = _rowKey(table, recordId);
    co_await _waitForRowSend(key);
    const auto completion = std::make_shared<AsyncCompletion>();
    _rowSendsInFlight.insert(key, completion);
    std::exception_ptr error;
    UpsertOutcome outcome = UpsertOutcome::sent;
    try {
        outcome = co_await _sendQueuedRowNow(std::move(database), table, recordId);
    } catch (...) {
        error = std::current_exception();
    }
    _rowSendsInFlight.remove(key);
    completion->finish();
    if (error) {
        std::rethrow_exception(error);
    }
    co_return outcome;
}

QCoro::Task<CloudSyncService::UpsertOutcome>
CloudSyncService::_sendQueuedRowNow(std::shared_ptr<AppDatabase> database, QString table, qint64 recordId)
{
    const PendingPushesTable t;
    for (;;) {
        const std::optional<PendingPush> queued =
            co_await database->select(t).where(queuedPushOf(t, table, recordId)).getSingleOrNull();
        if (!queued) {
            // Nothing waits any more: another send delivered it.
            co_return UpsertOutcome::sent;
        }
        const std::optional<QJsonObject> payload = payloadObject(queued->payloadJson);
        if (!payload) {
            co_return UpsertOutcome::unreadable;
        }
        UpsertOutcome outcome = co_await _trySendUpsert(table, *payload, queued->onConflict);
        if (outcome == UpsertOutcome::absent) {
            // The cloud does not hold the row: it goes out whole, with the
            // queued values over the stored ones. A row gone here too has
            // nothing left to send.
            std::optional<QJsonObject> whole = co_await _storedWholeRow(database, table, recordId);
            if (whole) {
                for (auto it = payload->begin(); it != payload->end(); ++it) {
                    whole->insert(it.key(), it.value());
                }
                outcome = co_await _trySendUpsert(table, *whole, queued->onConflict);
            } else {
                outcome = UpsertOutcome::sent;
            }
        }
        if (outcome != UpsertOutcome::sent) {
            co_return outcome;
        }
        const int removed = co_await database->deleteWhere(t, t.id.equals(queued->id) &&
                                                                  t.payloadJson.equals(queued->payloadJson));
        if (removed > 0) {
            co_return UpsertOutcome::sent;
        }
        // A newer payload was merged while this one was on its way: send it.
    }
}

QCoro::Task<CloudSyncService::UpsertOutcome>
CloudSyncService::_trySendUpsert(QString table, QJsonObject rowMap, std::optional<QString> onConflict)
{
    const auto self = shared_from_this();
    const QJsonValue companyCode = rowMap.value(QStringLiteral("company_code"));
    CloudSyncLog::print(QStringLiteral("[CloudSync] \u2192 UPSERT \"%1\" id=%2 company_code=%3\u2026")
                            .arg(table)
                            .arg(rowMap.value(QStringLiteral("id")).toInteger())
                            .arg(companyCode.isString() ? companyCode.toString() : QStringLiteral("null")));
    const QString stackLabel = QStringLiteral("[CloudSync] stack trace UPSERT \"%1\"").arg(table);
    try {
        if (CloudRowMaps::isWholeRow(table, rowMap)) {
            const TableQuery query = _client->from(table);
            co_await query.upsert(rowMap, onConflict.value_or(QString()));
        } else {
            // The task is made in a statement of its own: GCC 12 mishandles
            // the temporaries of a co_await inside a condition.
            QCoro::Task<bool> change = _sendUpdateMap(table, rowMap, onConflict);
            const bool changed = co_await std::move(change);
            if (!changed) {
                CloudSyncLog::print(
                    QStringLiteral("[CloudSync]   \"%1\" id=%2 non è nel cloud: si invia la riga intera.")
                        .arg(table)
                        .arg(rowMap.value(QStringLiteral("id")).toInteger()));
                co_return UpsertOutcome::absent;
            }
        }
        CloudSyncLog::print(QStringLiteral("[CloudSync] \u2713 UPSERT \"%1\" riuscito.").arg(table));
        co_return UpsertOutcome::sent;
    } catch (const ServerRefusalError &error) {
        CloudSyncLog::printRefusal(
            QStringLiteral(
                "[CloudSync] \u2717 UPSERT \"%1\" RESPINTO DAL SERVER (non è un problema di rete/Firewall).")
                .arg(table),
            error, kRefusalHints, stackLabel);
        co_return error.isPermanent() ? UpsertOutcome::rejected : UpsertOutcome::refusedForNow;
    } catch (const std::exception &error) {
        CloudSyncLog::printUnreached(
            QStringLiteral("[CloudSync] \u2717 UPSERT \"%1\" FALLITO PRIMA DI RAGGIUNGERE IL "
                           "SERVER (probabile Firewall di Windows o assenza di rete/DNS).")
                .arg(table),
            error, kUnreachedHints, stackLabel);
        co_return UpsertOutcome::networkError;
    }
}

QCoro::Task<bool> CloudSyncService::_sendUpdateMap(QString table, QJsonObject rowMap,
                                                   std::optional<QString> onConflict)
{
    const auto self = shared_from_this();
    // The row is named by its key (the settings singletons by their company
    // code, whatever id the cloud gave them) and its company code; the other
    // keys are the columns to set.
    const QString key = onConflict.value_or(QStringLiteral("id"));
    const QString companyCode = QStringLiteral("company_code");
    TableQuery query = _client->from(table);
    query.select(key).eq(key, rowMap.take(key));
    if (rowMap.contains(companyCode)) {
        query.eq(companyCode, rowMap.take(companyCode));
    }
    rowMap.remove(QStringLiteral("id"));
    if (rowMap.isEmpty()) {
        co_return true;
    }
    const QJsonArray changed = co_await query.update(rowMap, Returning::Rows);
    co_return !changed.isEmpty();
}

QCoro::Task<void> CloudSyncService::processPushQueue(std::shared_ptr<AppDatabase> database)
{
    const auto self = shared_from_this();
    if (_pushQueueBusy) {
        co_return;
    }
    // Cleared also when the pass fails.
    _pushQueueBusy = true;
    const ScopeGuard notBusy([this] { _pushQueueBusy = false; });
    const PendingPushesTable t;
    // Built before the co_await: GCC 12 rejects braced lists inside one.
    auto inIdOrder = database->select(t);
    inIdOrder.where(t.retryCount.isSmallerThan(kMaxPushRefusals))
        .orderBy(QList<OrderingTerm>() << t.id.asc());
    const QList<PendingPush> rows = co_await inIdOrder.get();
    for (const PendingPush &row : rows) {
        const UpsertOutcome outcome = co_await _sendQueuedRow(database, row.targetTableName, row.recordId);
        if (outcome == UpsertOutcome::networkError) {
            // The following rows would fail the same way.
            break;
        }
        if (outcome == UpsertOutcome::unreadable) {
            co_await _setPushAside(database, row, QStringLiteral("contenuto non leggibile"));
        } else if (outcome == UpsertOutcome::rejected) {
            const int refusals = row.retryCount + 1;
            if (refusals >= kMaxPushRefusals) {
                co_await _setPushAside(database, row,
                                       QStringLiteral("respinto dal server %1 volte").arg(refusals));
            } else {
                PendingPushesCompanion counted;
                counted.retryCount = refusals;
                co_await database->update(counted, t.id.equals(row.id));
            }
        }
    }
}

QCoro::Task<void> CloudSyncService::_setPushAside(std::shared_ptr<AppDatabase> database, PendingPush row,
                                                  QString reason)
{
    const PendingPushesTable t;
    PendingPushesCompanion aside;
    aside.retryCount = kMaxPushRefusals;
    // A write merged meanwhile is not set aside with the payload it replaced.
    const int changed =
        co_await database->update(aside, t.id.equals(row.id) && t.payloadJson.equals(row.payloadJson));
    if (changed == 0) {
        co_return;
    }
    CloudSyncLog::print(
        QStringLiteral("[CloudSync] \u2717 UPSERT messo da parte (%1), resta in coda senza altri invii: "
                       "tabella=%2 id=%3")
            .arg(reason, row.targetTableName)
            .arg(row.recordId));
}

void CloudSyncService::_scheduleQuickRetry()
{
    if (!_credentials) {
        return;
    }
    if (_quickRetryTimer && _quickRetryTimer->isActive()) {
        return;
    }
    if (!_quickRetryTimer) {
        // The timer is kept and re-armed: it must not be destroyed from
        // inside its own time-out, which is where the next run is armed.
        _quickRetryTimer = Clock::instance().createTimer([weak = weak_from_this()] {
            if (const auto self = weak.lock()) {
                UncaughtErrors::runDetached(self->_runQuickRetry());
            }
        });
    }
    const int delaySecs =
        kQuickRetryDelaysSecs[std::min<size_t>(_quickRetryAttempt, kQuickRetryDelaysSecs.size() - 1)];
    _quickRetryTimer->start(qint64(delaySecs) * 1000, false);
}

QCoro::Task<void> CloudSyncService::_runQuickRetry()
{
    const auto self = shared_from_this();
    if (!_credentials) {
        co_return;
    }
    std::exception_ptr error;
    try {
        if (co_await ensureCloudSession() == CloudSessionState::active) {
            CloudSyncLog::print(
                QStringLiteral("[CloudSync] Nuovo tentativo rapido della coda di invio\u2026"));
            co_await processPushQueue(_database);
            co_await processDeletionQueue(_database);
        }
    } catch (...) {
        // Reported below, after the next run is armed: a failed pass must
        // not end the retries while work waits.
        error = std::current_exception();
    }
    if (_credentials) {
        if (co_await _hasQueuedWork(_database)) {
            ++_quickRetryAttempt;
            _scheduleQuickRetry();
        } else {
            _quickRetryAttempt = 0;
        }
    }
    if (error) {
        std::rethrow_exception(error);
    }
}

QCoro::Task<bool> CloudSyncService::_hasQueuedWork(std::shared_ptr<AppDatabase> database)
{
    const PendingPushesTable pushes;
    const PendingDeletionsTable deletions;
    const QList<PendingPush> push = co_await database->select(pushes)
                                        .where(pushes.retryCount.isSmallerThan(kMaxPushRefusals))
                                        .limit(1)
                                        .get();
    if (!push.isEmpty()) {
        co_return true;
    }
    const QList<PendingDeletion> deletion =
        co_await database->select(deletions)
            .where(deletions.retryCount.isSmallerThan(kMaxDeletionAttempts))
            .limit(1)
            .get();
    co_return !deletion.isEmpty();
}
