/*
 * Campaigns are written to the local database first and reach the cloud from there. create() waits
 * for the push and throws when it is refused, while the status and approval changes share
 * _updateAndPush(), which starts the push and does not wait for it. appendPoint() writes only
 * locally, so recorded points leave with a later push of the row. Appends to one campaign take
 * turns in its lane and extend the path text remembered from the previous append, which stopping
 * or removing the campaign forgets.
 */
#include "features/campaigns/data/repositories/adulticide_repository_impl.h"

#include "core/cloud/cloud_sync_service.h"
#include "core/cloud/cloud_write_steps.h"
#include "core/cloud/remote_paths.h"
#include "core/cloud/supabase_storage_service.h"
#include "core/database/app_database.h"
#include "core/utils/article_photo_files.h"
#include "core/utils/geo_distance.h"
#include "core/utils/geo_path_codec.h"
#include "core/utils/kml_gzip_codec.h"
#include "core/utils/safe_file_names.h"
#include "features/campaigns/data/repositories/campaign_queries.h"
#include "features/campaigns/domain/exceptions/cloud_sync_failed_exception.h"
#include "platform/clock.h"

#include <QFile>

#include <cmath>
#include <stdexcept>

namespace {

// The path JSON of a canonical path text followed by one more point: the
// point's object goes before the closing bracket.
QString withPointAppended(const QString &canonical, const TimedGeoPoint &point)
{
    // The text must end with its closing bracket, which is cut off and written again. With "[{a}]"
    // and the element "{b}" the result is "[{a},{b}]": 5 + 3 + 1 = 9 characters, exactly what is
    // reserved. "[]" gives "[{b}]", with no comma.
    const QString element = timedGeoPointToJson(point);
    QString text;
    text.reserve(canonical.size() + element.size() + 1);
    if (canonical.size() <= 2) { // "[]"
        text.append(QLatin1Char('['));
    } else {
        text.append(QStringView(canonical).chopped(1));
        text.append(QLatin1Char(','));
    }
    text.append(element);
    text.append(QLatin1Char(']'));
    return text;
}

} // namespace

AdulticideRepositoryImpl::AdulticideRepositoryImpl(std::shared_ptr<AppDatabase> database,
                                                   std::shared_ptr<CloudSyncService> cloudSync,
                                                   std::shared_ptr<SupabaseStorageService> storage)
    : _database(std::move(database)), _cloudSync(std::move(cloudSync)), _storage(std::move(storage))
{
}

QString AdulticideRepositoryImpl::kmlLocalPath(qint64 campaignId) const
{
    return safeLocalPath(_storage->documentsDir(), {kKmlCacheFolder}, QString::number(campaignId),
                         QStringLiteral("kmz"));
}

// Inserts the row, stores and queues the planned route, then pushes. When the route fails, the row
// is taken back and the first error is thrown; when only the push fails, row and route stay and
// the exception carries the id of the stored campaign.
QCoro::Task<qint64> AdulticideRepositoryImpl::create(CreateRequest request)
{
    const auto self = shared_from_this();
    // Named locals: GCC 12 mishandles temporaries built inside a co_await.
    const AdulticideCampaignsCompanion campaign =
        AdulticideCampaignsCompanion::insert(request.name, {.companyCode = request.companyCode,
                                                            .clientId = request.clientId,
                                                            .clientName = request.clientName,
                                                            .assignedTechnician = request.assignedTechnician,
                                                            .kmlTrackBase = request.kmlTrackBase});
    // The id comes from the insert and is part of the route's local and remote paths, so the row
    // has to exist before the route is stored.
    const qint64 id = co_await _database->insert(campaign);

    if (request.kmlTrackBase && !request.kmlTrackBase->isEmpty()) {
        // A row whose route is not stored would never be pushed by this call
        // and a second create would make a twin: the create is taken back.
        std::exception_ptr routeError;
        // C++ allows no co_await inside a catch block, so the error is kept and the undo runs
        // after it.
        try {
            co_await _enqueueKmlUpload(id, request.companyCode, *request.kmlTrackBase);
        } catch (...) {
            routeError = std::current_exception();
        }
        if (routeError) {
            co_await _undoCreate(id);
            std::rethrow_exception(routeError);
        }
    }

    if (!co_await _pushToCloud(id)) {
        throw CloudSyncFailedException(id);
    }
    co_return id;
}

QCoro::Task<void> AdulticideRepositoryImpl::startTracking(qint64 id)
{
    const auto self = shared_from_this();
    const AdulticideCampaignsTable t;
    const AdulticideCampaign row = co_await _database->select(t).where(t.id.equals(id)).getSingle();
    AdulticideCampaignsCompanion changes;
    changes.trackingStatus = CampaignTrackingStatus::tracking;
    // A resume keeps the first start.
    changes.startedAt = row.startedAt.value_or(Clock::instance().now());
    co_await _updateAndPush(id, changes);
}

QCoro::Task<void> AdulticideRepositoryImpl::appendPoint(qint64 id, double latitude, double longitude,
                                                        double speed)
{
    const auto self = shared_from_this();
    // Refused before anything is read or written: one NaN would turn the stored length into NaN,
    // and every later sum with it. A speed that is not finite is accepted below.
    if (!std::isfinite(latitude) || !std::isfinite(longitude)) {
        throw std::invalid_argument(
            QStringLiteral("appendPoint: coordinate non finite (%1, %2) per la campagna %3")
                .arg(latitude)
                .arg(longitude)
                .arg(id)
                .toStdString());
    }
    // Held until the append ends, and taken before the row is read. Otherwise two fixes could both
    // read a path of 5 points and both write one of 6, losing a point.
    const SerialLanes::Ticket turn = co_await _appendLanes.enter(id);

    const AdulticideCampaignsTable t;
    const AdulticideCampaign row = co_await _database->select(t).where(t.id.equals(id)).getSingle();
    const RecordedPath before = _recordedPath(id, row.technicianPathJson);

    // The time of writing, not the fix's own; a fix without a measured speed
    // is kept without one.
    const TimedGeoPoint point{{latitude, longitude},
                              Clock::instance().now(),
                              std::isfinite(speed) ? std::optional<double>(speed) : std::nullopt};
    double length = row.lengthMeters;
    // The length grows by the last leg alone: 120 m stored and a fix 15 m further on give 135 m.
    // The first point of a path adds nothing.
    if (before.last) {
        length += haversineMeters(before.last->point, point.point);
    }
    RecordedPath after{withPointAppended(before.text, point), point};

    AdulticideCampaignsCompanion changes;
    changes.technicianPathJson = std::optional<QString>(after.text);
    changes.lengthMeters = length;
    // Path and length go in one update, so they cannot drift apart.
    co_await _database->update(changes, t.id.equals(id));
    // Remembered only once the update has succeeded. If it throws, the older entry stays and still
    // matches the stored text.
    _lastWrittenPaths.insert(id, std::move(after));
}

QCoro::Task<void> AdulticideRepositoryImpl::pauseTracking(qint64 id)
{
    // The remembered path is kept, so the first fix after a resume can extend it directly.
    AdulticideCampaignsCompanion changes;
    changes.trackingStatus = CampaignTrackingStatus::paused;
    co_await _updateAndPush(id, changes);
}

QCoro::Task<void> AdulticideRepositoryImpl::stopAndSave(qint64 id)
{
    // All three go in one update, so a completed campaign is never stored without waiting for
    // approval. Unlike the start time, the completion time is set anew at each stop.
    AdulticideCampaignsCompanion changes;
    changes.trackingStatus = CampaignTrackingStatus::completed;
    changes.approvalStatus = ReportApprovalStatus::pendingApproval;
    changes.completedAt = Clock::instance().now();
    co_await _updateAndPush(id, changes);
    _lastWrittenPaths.remove(id);
}

QCoro::Task<void> AdulticideRepositoryImpl::approve(qint64 id)
{
    co_await _updateAndPush(id, campaign_queries::approval<AdulticideCampaignsCompanion>());
}

QCoro::Task<void> AdulticideRepositoryImpl::requestChanges(qint64 id, std::optional<QString> note)
{
    // Puts the campaign back to pendingApproval; without a note, an earlier one is cleared.
    co_await _updateAndPush(id, campaign_queries::changeRequest<AdulticideCampaignsCompanion>(note));
}

QCoro::Task<void> AdulticideRepositoryImpl::remove(qint64 id)
{
    const auto self = shared_from_this();
    // Forgetting the path costs nothing if the deletion then fails: the next append reads it from
    // the row.
    _lastWrittenPaths.remove(id);
    co_await office_sync::deleteRowEverywhere<AdulticideCampaignsTable>(_database, _cloudSync, id);
}

Stream<QList<AdulticideCampaign>> AdulticideRepositoryImpl::watchAll(QString companyCode)
{
    return campaign_queries::watchCompany<AdulticideCampaignsTable>(*_database, companyCode);
}

Stream<QList<AdulticideCampaign>> AdulticideRepositoryImpl::watchForTechnician(QString companyCode,
                                                                               QString technicianName)
{
    return campaign_queries::watchTechnician<AdulticideCampaignsTable>(*_database, companyCode,
                                                                       technicianName);
}

Stream<QList<AdulticideCampaign>> AdulticideRepositoryImpl::watchApprovedForClient(qint64 clientId)
{
    // A change request sets the status back to pendingApproval, so an approved campaign then
    // leaves the client's list.
    const AdulticideCampaignsTable t;
    return campaign_queries::watchNewestFirst<AdulticideCampaignsTable>(
        *_database, t.clientId.equals(clientId) && t.approvalStatus.equals(ReportApprovalStatus::approved));
}

Stream<std::optional<AdulticideCampaign>> AdulticideRepositoryImpl::watchCampaign(qint64 id)
{
    return campaign_queries::watchById<AdulticideCampaignsTable>(*_database, id);
}

QCoro::Task<bool> AdulticideRepositoryImpl::_pushToCloud(qint64 id)
{
    return office_sync::pushStoredRow<AdulticideCampaignsTable>(_database, id, _pushRow());
}

std::function<QCoro::Task<bool>(AdulticideCampaign)> AdulticideRepositoryImpl::_pushRow() const
{
    // The function holds the cloud service and not this object, so a push still running in the
    // background does not depend on the repository.
    const std::shared_ptr<CloudSyncService> cloud = _cloudSync;
    return [cloud](AdulticideCampaign row) { return cloud->pushAdulticideCampaign(std::move(row)); };
}

QCoro::Task<void> AdulticideRepositoryImpl::_enqueueKmlUpload(qint64 campaignId, QString companyCode,
                                                              QString kmlText)
{
    const auto self = shared_from_this();
    const QString localPath = kmlLocalPath(campaignId);
    const QByteArray bytes = compressKmlText(kmlText);
    // The file has to be complete before the upload is queued, because the request names only its
    // path. An error in either step reaches create(), which takes the row back.
    co_await writeFileAtomically(localPath, bytes);
    FileTransferRequest upload{.bucket = bucket::campaignKml,
                               .companyCode = companyCode,
                               .contentType = mimeTypeForExtension(QStringLiteral("kmz")),
                               .localPath = localPath,
                               .remotePath = campaignKmlRemotePath(companyCode, campaignId)};
    co_await _storage->enqueueUpload(std::move(upload));
}

QCoro::Task<void> AdulticideRepositoryImpl::_undoCreate(qint64 id)
{
    const auto self = shared_from_this();
    const AdulticideCampaignsTable t;
    // A failed deletion is only logged, so that create() can still throw the error that made the
    // undo necessary.
    try {
        co_await _database->deleteWhere(t, t.id.equals(id));
    } catch (const std::exception &error) {
        qWarning().noquote() << QStringLiteral("[Campagne] campagna %1 non rimossa dopo il salvataggio del "
                                               "percorso non riuscito: %2")
                                    .arg(id)
                                    .arg(QString::fromUtf8(error.what()));
    }
    // Runs whether or not the row was deleted. The file may not exist yet if the route failed
    // early; the result is ignored.
    QFile::remove(kmlLocalPath(id));
}

// Returns a copy, since appends to other campaigns may change the hash while the caller waits for
// its update.
AdulticideRepositoryImpl::RecordedPath
AdulticideRepositoryImpl::_recordedPath(qint64 id, const std::optional<QString> &stored) const
{
    const QString text = stored.value_or(QString());
    const auto written = _lastWrittenPaths.constFind(id);
    // The entry counts only while the row holds the very same text. If a pull has stored
    // "[{a},{b}]" over a remembered "[{a}]", extending the old text would lose b, so the row is
    // decoded instead.
    if (written != _lastWrittenPaths.constEnd() && written->text == text) {
        return *written;
    }
    // Written elsewhere (a pull, another object) or never: read in full, and
    // written back in the canonical form the appends extend.
    const QList<TimedGeoPoint> path = decodeGeoPath(text);
    return {encodeGeoPath(path), path.isEmpty() ? std::nullopt : std::optional<TimedGeoPoint>(path.last())};
}

QCoro::Task<void> AdulticideRepositoryImpl::_updateAndPush(qint64 id, AdulticideCampaignsCompanion changes)
{
    const auto self = shared_from_this();
    const std::function<QCoro::Task<bool>(AdulticideCampaign)> push = _pushRow();
    // Returns once the local update is done, so a change made without a connection still succeeds;
    // the outcome of the push is not reported to the caller.
    co_await campaign_queries::updateThenPush<AdulticideCampaignsTable>(_database, id, changes, push);
}
