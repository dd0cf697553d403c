// Bait stations of an intervention: seeding from the client's contract (or
// five default stations), assessment, anomaly photos, products, the
// confirmation that discharges the product once, and the QR unlock that
// enrols a code on a contract station that has none.
#include "core/interventions/intervention_repository_impl.h"

#include "core/cloud/local_file_paths.h"
#include "core/cloud/remote_paths.h"
#include "core/database/seed/seed_data.h"
#include "core/utils/atomic_file.h"
#include "core/utils/image_compression.h"
#include "platform/clock.h"
#include "shared/models/technician_activity_type_x.h"

namespace {

// The five stations of an activity whose client has no contract: code and
// the number its label is made from.
QList<std::pair<QString, QString>> defaultStations()
{
    QList<std::pair<QString, QString>> stations;
    // Number 3, for example, gives the pair {"P3", "3"}: the first is stored as the station code,
    // the second is only handed to labelFor.
    for (int number = 1; number <= 5; ++number) {
        stations.append({QStringLiteral("P%1").arg(number), QString::number(number)});
    }
    return stations;
}

} // namespace

// A single station of this activity is enough to skip seeding, so contract stations added later do
// not join an intervention already seeded for that activity. Other activity types of the same
// intervention are seeded separately.
QCoro::Task<void>
InterventionRepositoryImpl::ensureStationsSeeded(qint64 interventionId, TechnicianActivityType activityType,
                                                 std::function<QString(const QString &)> labelFor)
{
    // Checked and written in one transaction: two openings of the list at
    // the same time seed once.
    QCoro::Task<void> written = writeThenPush([interventionId, activityType, labelFor](
                                                  DatabaseOps &tx, AfterCommit &) -> QCoro::Task<void> {
        const InterventionStationsTable stations;
        const QList<InterventionStation> existing =
            co_await tx.select(stations)
                .where(stations.interventionId.equals(interventionId) &&
                       stations.activityType.equals(activityType))
                .limit(1)
                .get();
        if (!existing.isEmpty()) {
            co_return;
        }
        const InterventionsTable interventions;
        const Intervention intervention =
            co_await tx.select(interventions).where(interventions.id.equals(interventionId)).getSingle();
        QList<ClientContractStation> contract;
        // Without a client the list stays empty, which leads to the default stations below.
        if (intervention.clientId) {
            const ClientContractStationsTable t;
            auto inCodeOrder = tx.select(t);
            inCodeOrder
                .where(t.clientId.equals(*intervention.clientId) && t.activityType.equals(activityType))
                .orderBy({t.stationCode.asc()});
            contract = co_await inCodeOrder.get();
        }
        QList<InterventionStationsCompanion> rows;
        // Label and product are copied into the intervention's own row, so the contract's product
        // becomes the station's selected one and confirmStation prefers it to the activity's
        // default.
        for (const ClientContractStation &station : contract) {
            rows.append(InterventionStationsCompanion::insert(interventionId, activityType,
                                                              station.stationCode, station.label,
                                                              {.selectedArticleCode = station.articleCode}));
        }
        // This also covers a client whose contract has no station for this activity type, not only
        // an intervention without a client.
        if (rows.isEmpty()) {
            for (const auto &[code, number] : defaultStations()) {
                rows.append(InterventionStationsCompanion::insert(interventionId, activityType, code,
                                                                  labelFor(number)));
            }
        }
        // Nothing is pushed: each station reaches the cloud with its first change.
        co_await tx.batch([&rows](Batch &batch) { batch.insertAll(rows, InsertMode::InsertOrIgnore); });
    });
    co_await std::move(written);
}

// The confirmation stamp and the discharge are written through the same tx. A repeated call finds
// confirmedAt already set, updates no row and returns before it queues a push or discharges
// anything.
QCoro::Task<void> InterventionRepositoryImpl::confirmStation(qint64 stationId)
{
    QCoro::Task<void> written =
        writeThenPush([this, stationId](DatabaseOps &tx, AfterCommit &after) -> QCoro::Task<void> {
            const InterventionStationsTable t;
            // Read before the stamp is written. That is enough, because only the product, activity
            // type, label and intervention id are used below and the stamp changes none of them.
            const InterventionStation station =
                co_await tx.select(t).where(t.id.equals(stationId)).getSingle();
            InterventionStationsCompanion confirm;
            confirm.confirmedAt = std::optional(Clock::instance().now());
            // Only the write that stamps the station discharges its product.
            if (co_await tx.update(confirm, t.id.equals(stationId) && t.confirmedAt.isNull()) == 0) {
                co_return;
            }
            // The push reads the station again through m_database, outside tx, so it has to wait
            // until the new values are committed. The changed columns are captured by value
            // because confirm is gone by then.
            after.add([this, stationId, changed = changedColumnsOf(confirm)] {
                startPush(_pushStationToCloud(stationId, changed));
            });
            // The station's own product wins, and the activity's default is used only when none
            // was selected. When both are absent the station is still confirmed, without a
            // discharge.
            const std::optional<QString> articleCode = station.selectedArticleCode
                                                           ? station.selectedArticleCode
                                                           : defaultArticleCodeOf(station.activityType);
            std::optional<ArticleCatalogItem> article;
            if (articleCode) {
                article = co_await _resolveArticleByCode(tx, station.interventionId, *articleCode);
            }
            // A code that resolves to no article leaves the station confirmed and discharges
            // nothing.
            if (article) {
                const QString reason =
                    TechnicianActivityTypeX::stationReasonPrefix(station.activityType) + station.label;
                // The amount comes from the article's standardDose, not from the bait consumption
                // recorded on the station.
                co_await _dischargeArticle(tx, after, article->code, station.interventionId, reason,
                                           article->standardDose);
            }
        });
    co_await std::move(written);
}

QCoro::Task<void> InterventionRepositoryImpl::setStationVerified(qint64 stationId, bool verified)
{
    // The shared pointer is kept in the coroutine's frame, so the repository stays alive across
    // each co_await even if the caller lets go of it meanwhile.
    const auto self = shared_from_this();
    const InterventionStationsTable t;
    InterventionStationsCompanion update;
    update.verified = verified;
    co_await m_database->update(update, t.id.equals(stationId));
    startPush(_pushStationToCloud(stationId, changedColumnsOf(update)));
}

QCoro::Task<void>
InterventionRepositoryImpl::setStationConsumption(qint64 stationId,
                                                  std::optional<BaitConsumption> consumption)
{
    const auto self = shared_from_this();
    const InterventionStationsTable t;
    InterventionStationsCompanion update;
    update.baitConsumption = consumption;
    // A confirmed station is locked; the condition is part of the write, so a
    // confirmation made meanwhile is respected.
    if (co_await m_database->update(update, t.id.equals(stationId) && t.confirmedAt.isNull()) > 0) {
        // Started only when a row was really changed; if the condition matched nothing, the cloud
        // has nothing to learn.
        startPush(_pushStationToCloud(stationId, changedColumnsOf(update)));
    }
}

QCoro::Task<void> InterventionRepositoryImpl::setStationAnomaly(qint64 stationId, StationAnomaly anomaly,
                                                                std::optional<QString> photoPath)
{
    const auto self = shared_from_this();
    const InterventionStationsTable t;
    InterventionStationsCompanion update;
    update.anomaly = anomaly;
    // A path passed together with StationAnomaly::none is dropped, so a station without an anomaly
    // does not keep a photo path from this call.
    update.anomalyPhotoPath = anomaly == StationAnomaly::none ? std::nullopt : photoPath;
    co_await m_database->update(update, t.id.equals(stationId));
    startPush(_pushStationToCloud(stationId, changedColumnsOf(update)));
}

// Compresses the photo, writes it to disk, records its path on the station, queues the upload and
// then starts the push. The kind of anomaly is left as it is; setStationAnomaly sets that.
QCoro::Task<void> InterventionRepositoryImpl::attachAnomalyPhoto(qint64 stationId, QByteArray bytes)
{
    const auto self = shared_from_this();
    const InterventionStationsTable t;
    const InterventionStation station =
        co_await m_database->select(t).where(t.id.equals(stationId)).getSingle();
    // Needed for the upload further down, where it is part of both the request and the remote
    // path.
    const QString companyCode = co_await _companyCodeForIntervention(*m_database, station.interventionId);

    const QByteArray photo = co_await compressPhotoBytes(std::move(bytes));
    // The station code is sanitised as in the remote name, so a code such as
    // "A/1" or "../x" names a file inside "station_anomalies".
    const QString localPath =
        stationAnomalyLocalPath(m_storage->documentsDir(), station.interventionId, station.stationCode);
    // Written before the row is updated, so the stored path does not name a file that has yet to
    // be created.
    co_await writeFileAtomically(localPath, photo);

    InterventionStationsCompanion update;
    update.anomalyPhotoPath = std::optional(localPath);
    co_await m_database->update(update, t.id.equals(stationId));
    // The upload reads the same local file that the row now names, while the remote path is built
    // from the company, the intervention and the station code.
    FileTransferRequest upload{
        bucket::stationAnomalies, companyCode, mimeTypeForExtension(QStringLiteral("jpg")), localPath,
        stationAnomalyPhotoRemotePath(companyCode, station.interventionId, station.stationCode)};
    co_await m_storage->enqueueUpload(std::move(upload));
    startPush(_pushStationToCloud(stationId, changedColumnsOf(update)));
}

// Sets the product on one station and spreads it to the waiting ones of the same intervention and
// activity. With P1 to P5, where P2 is confirmed and P3 has its own product, choosing a product
// for P1 also fills P4 and P5.
QCoro::Task<void> InterventionRepositoryImpl::setStationArticle(qint64 stationId, QString articleCode)
{
    QCoro::Task<void> written = writeThenPush([this, stationId, articleCode](
                                                  DatabaseOps &tx, AfterCommit &after) -> QCoro::Task<void> {
        const InterventionStationsTable t;
        const InterventionStation station = co_await tx.select(t).where(t.id.equals(stationId)).getSingle();
        InterventionStationsCompanion update;
        update.selectedArticleCode = std::optional(articleCode);
        co_await tx.update(update, t.id.equals(stationId));
        const ChangedColumns changed = changedColumnsOf(update);
        after.add([this, stationId, changed] { startPush(_pushStationToCloud(stationId, changed)); });

        // The same product goes to the stations still waiting for one:
        // open, and without a product of their own.
        const SqlExpr waiting = t.interventionId.equals(station.interventionId) &&
                                t.activityType.equals(station.activityType) && t.id.notEquals(stationId) &&
                                t.confirmedAt.isNull() && t.selectedArticleCode.isNull();
        // The ids are collected before the update: once the product is written,
        // selectedArticleCode is no longer null and the waiting condition would not find these
        // rows again for their pushes.
        QList<qint64> others;
        for (const InterventionStation &other : co_await tx.select(t).where(waiting).get()) {
            others.append(other.id);
        }
        if (!others.isEmpty()) {
            co_await tx.update(update, t.id.isIn(others));
        }
        // Each station gets its own push. They share one set of changed columns because the same
        // update was written to all of them.
        for (const qint64 id : others) {
            after.add([this, id, changed] { startPush(_pushStationToCloud(id, changed)); });
        }
    });
    co_await std::move(written);
}

QCoro::Task<bool> InterventionRepositoryImpl::unlockStationWithQr(qint64 stationId, QString scannedCode)
{
    // The lambda writes to this variable by reference, which holds because the task is awaited
    // below, before this coroutine's frame ends.
    bool unlocked = false;
    QCoro::Task<void> written = writeThenPush([this, stationId, scannedCode, &unlocked](
                                                  DatabaseOps &tx, AfterCommit &after) -> QCoro::Task<void> {
        const InterventionStationsTable t;
        const InterventionStation station = co_await tx.select(t).where(t.id.equals(stationId)).getSingle();
        const InterventionsTable interventions;
        const Intervention intervention = co_await tx.select(interventions)
                                              .where(interventions.id.equals(station.interventionId))
                                              .getSingle();
        std::optional<ClientContractStation> contract;
        // The contract station is found by client, activity type and station code, the same values
        // seeding used to create the intervention's station.
        if (intervention.clientId) {
            const ClientContractStationsTable c;
            contract = co_await tx.select(c)
                           .where(c.clientId.equals(*intervention.clientId) &&
                                  c.activityType.equals(station.activityType) &&
                                  c.stationCode.equals(station.stationCode))
                           .getSingleOrNull();
        }
        if (contract) {
            // A null code and an empty one are treated alike: both mean that no code is enrolled
            // yet.
            const QString stored = contract->qrCodeValue.value_or(QString());
            // With "Q7" stored and "Q8" scanned, the task ends here before any write or push, and
            // the method answers false.
            if (!stored.isEmpty() && stored != scannedCode) {
                co_return;
            }
            if (stored.isEmpty()) {
                // The first scan of a station without a code enrols it.
                const ClientContractStationsTable c;
                ClientContractStationsCompanion enrol;
                enrol.qrCodeValue = std::optional(scannedCode);
                co_await tx.update(enrol, c.id.equals(contract->id));
                // Only the id is captured, since contract is local to the transaction's lambda and
                // the push loads the row again.
                after.add([this, id = contract->id] { startPush(_pushContractStationToCloud(id)); });
            }
        }
        InterventionStationsCompanion unlock;
        unlock.unlockedByQr = true;
        co_await tx.update(unlock, t.id.equals(stationId));
        after.add([this, stationId, changed = changedColumnsOf(unlock)] {
            startPush(_pushStationToCloud(stationId, changed));
        });
        // Set last, after the writes above have been awaited.
        unlocked = true;
    });
    co_await std::move(written);
    co_return unlocked;
}

// A station seeded here reaches the cloud with its first change: the update
// map of a row the cloud lacks goes out as the whole stored row
// (CloudSyncService).
QCoro::Task<bool> InterventionRepositoryImpl::_pushStationToCloud(qint64 stationId, ChangedColumns changed)
{
    const auto self = shared_from_this();
    const InterventionStationsTable t;
    // Read when the push runs, not when it was queued, so the values sent are the ones stored at
    // that moment; changed only tells which columns the caller wrote.
    const InterventionStation station =
        co_await m_database->select(t).where(t.id.equals(stationId)).getSingle();
    const QString companyCode = co_await _companyCodeForIntervention(*m_database, station.interventionId);
    co_return co_await m_cloud->pushInterventionStation(station, companyCode, std::move(changed));
}

// Unlike the station push, this one passes the row alone, without a list of changed columns or a
// company code.
QCoro::Task<bool> InterventionRepositoryImpl::_pushContractStationToCloud(qint64 id)
{
    const auto self = shared_from_this();
    const ClientContractStationsTable t;
    const ClientContractStation row = co_await m_database->select(t).where(t.id.equals(id)).getSingle();
    co_return co_await m_cloud->pushClientContractStation(row);
}
