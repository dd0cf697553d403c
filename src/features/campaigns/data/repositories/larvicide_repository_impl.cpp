/*
 * Each change goes to the local database first and from there to the cloud, so the stored row is
 * what gets pushed. Campaign edits share one update-and-push path, and creation is the one call
 * that waits for the cloud's answer and fails on a refusal. New points are sent by detached tasks,
 * listed per campaign in _pointPushes until they end. Deletion depends on that list: it waits for
 * the listed tasks before it removes rows. The watch methods only build live queries and touch
 * neither the cloud nor the list.
 */
#include "features/campaigns/data/repositories/larvicide_repository_impl.h"

#include "core/cloud/cloud_sync_service.h"
#include "core/cloud/cloud_write_steps.h"
#include "core/cloud/queued_push_drops.h"
#include "core/database/app_database.h"
#include "core/diagnostics/uncaught_errors.h"
#include "features/campaigns/data/repositories/campaign_queries.h"
#include "features/campaigns/domain/exceptions/cloud_sync_failed_exception.h"
#include "platform/clock.h"

LarvicideRepositoryImpl::LarvicideRepositoryImpl(std::shared_ptr<AppDatabase> database,
                                                 std::shared_ptr<CloudSyncService> cloudSync)
    : _database(std::move(database)), _cloudSync(std::move(cloudSync))
{
}

// The insert comes first because the push looks the row up by the id the insert returned. A push
// that yields false becomes an exception carrying that id, so the caller can still find the saved
// campaign; nothing is rolled back.
QCoro::Task<qint64> LarvicideRepositoryImpl::create(CreateRequest request)
{
    // Holds the repository for the whole coroutine: the caller may drop its last reference while
    // the insert or the push is suspended, and _pushToCloud still uses the members afterwards.
    const auto self = shared_from_this();
    // Named locals: GCC 12 mishandles temporaries built inside a co_await.
    const LarvicideCampaignsCompanion campaign =
        LarvicideCampaignsCompanion::insert(request.name, {.companyCode = request.companyCode,
                                                           .clientId = request.clientId,
                                                           .clientName = request.clientName,
                                                           .assignedTechnician = request.assignedTechnician});
    const qint64 id = co_await _database->insert(campaign);
    if (!co_await _pushToCloud(id)) {
        throw CloudSyncFailedException(id);
    }
    co_return id;
}

// Finishes once the point is stored. The push goes on by itself, so a slow or failing cloud
// neither delays the caller nor makes this call fail.
QCoro::Task<void> LarvicideRepositoryImpl::addPoint(qint64 campaignId, double latitude, double longitude,
                                                    bool treated)
{
    const auto self = shared_from_this();
    const LarvicidePointsCompanion point =
        LarvicidePointsCompanion::insert(campaignId, latitude, longitude, treated);
    const qint64 pointId = co_await _database->insert(point);
    _startPointPush(pointId, campaignId);
}

// Sets just the two fields that closing changes. No self reference is needed here: _updateAndPush
// takes its own before it first suspends, and nothing after the co_await uses the object.
QCoro::Task<void> LarvicideRepositoryImpl::closeCampaign(qint64 id)
{
    LarvicideCampaignsCompanion changes;
    changes.approvalStatus = ReportApprovalStatus::pendingApproval;
    changes.completedAt = Clock::instance().now();
    co_await _updateAndPush(id, changes);
}

QCoro::Task<void> LarvicideRepositoryImpl::approve(qint64 id)
{
    co_await _updateAndPush(id, campaign_queries::approval<LarvicideCampaignsCompanion>());
}

QCoro::Task<void> LarvicideRepositoryImpl::requestChanges(qint64 id, std::optional<QString> note)
{
    co_await _updateAndPush(id, campaign_queries::changeRequest<LarvicideCampaignsCompanion>(note));
}

QCoro::Task<void> LarvicideRepositoryImpl::remove(qint64 id)
{
    const auto self = shared_from_this();
    const LarvicideCampaignsTable campaigns;
    // Read before the deletion, because the cloud delete at the end needs the company code, which
    // is gone once the row is.
    const std::optional<LarvicideCampaign> campaign =
        co_await _database->select(campaigns).where(campaigns.id.equals(id)).getSingleOrNull();

    // A point push that has read its row queues it again once it sends:
    // those started here end before the queued points are dropped.
    const QList<std::shared_ptr<AsyncCompletion>> running = _pointPushes.values(id);
    // The loop runs over a copy of the list. Each push takes its own entry out of _pointPushes as
    // it ends, which would disturb an iteration over the hash itself while this coroutine is
    // suspended.
    for (const std::shared_ptr<AsyncCompletion> &push : running) {
        co_await push->wait();
    }

    // The points go with their campaign (the cascade the schema declares and
    // SQLite does not enforce here), and so do their queued pushes: a later
    // queue pass must not send points of a campaign that is gone.
    const LarvicidePointsTable points;
    const std::function<void(Batch &)> deletions = [points, campaigns, id](Batch &batch) {
        deleteRowsWithQueuedPushes(batch, points, points.campaignId.equals(id));
        batch.deleteWhere(campaigns, campaigns.id.equals(id));
    };
    co_await _database->batch(deletions);
    // With an id that had no row there is no company code to address, so no cloud delete is
    // started. Otherwise it is started only after the local batch has succeeded; an exception from
    // the batch leaves the cloud copy alone.
    if (campaign) {
        office_sync::startCloudDelete(_cloudSync, _database, campaign->companyCode, id,
                                      LarvicideCampaignsTable::entityName());
    }
}

Stream<QList<LarvicideCampaign>> LarvicideRepositoryImpl::watchAll(QString companyCode)
{
    return campaign_queries::watchCompany<LarvicideCampaignsTable>(*_database, companyCode);
}

Stream<QList<LarvicideCampaign>> LarvicideRepositoryImpl::watchForTechnician(QString companyCode,
                                                                             QString technicianName)
{
    return campaign_queries::watchTechnician<LarvicideCampaignsTable>(*_database, companyCode,
                                                                      technicianName);
}

Stream<QList<LarvicideCampaign>> LarvicideRepositoryImpl::watchForClient(qint64 clientId)
{
    const LarvicideCampaignsTable t;
    return campaign_queries::watchNewestFirst<LarvicideCampaignsTable>(*_database,
                                                                       t.clientId.equals(clientId));
}

Stream<QList<LarvicidePoint>> LarvicideRepositoryImpl::watchPoints(qint64 campaignId)
{
    // recorded_at holds whole seconds: points of one second keep the order
    // of their ids, which increase on the recording device.
    const LarvicidePointsTable t;
    auto query = _database->select(t);
    query.where(t.campaignId.equals(campaignId)).orderBy({t.recordedAt.asc(), t.id.asc()});
    return query.watch();
}

Stream<std::optional<LarvicideCampaign>> LarvicideRepositoryImpl::watchCampaign(qint64 id)
{
    return campaign_queries::watchById<LarvicideCampaignsTable>(*_database, id);
}

QCoro::Task<bool> LarvicideRepositoryImpl::_pushToCloud(qint64 id)
{
    return office_sync::pushStoredRow<LarvicideCampaignsTable>(_database, id, _pushRow());
}

// The returned function owns a reference to the sync service and does not capture this, so it can
// be kept and called after the repository has gone.
std::function<QCoro::Task<bool>(LarvicideCampaign)> LarvicideRepositoryImpl::_pushRow() const
{
    const std::shared_ptr<CloudSyncService> cloud = _cloudSync;
    return [cloud](LarvicideCampaign row) { return cloud->pushLarvicideCampaign(std::move(row)); };
}

QCoro::Task<bool> LarvicideRepositoryImpl::_pushPointToCloud(qint64 pointId, qint64 campaignId)
{
    const auto self = shared_from_this();
    const LarvicidePointsTable points;
    const std::optional<LarvicidePoint> point =
        co_await _database->select(points).where(points.id.equals(pointId)).getSingleOrNull();
    const LarvicideCampaignsTable campaigns;
    const std::optional<LarvicideCampaign> campaign =
        co_await _database->select(campaigns).where(campaigns.id.equals(campaignId)).getSingleOrNull();
    // Either row can have been deleted between addPoint's insert and these reads. The point cannot
    // be sent without its campaign, since the company code comes from there.
    if (!point || !campaign) {
        co_return false;
    }
    co_return co_await _cloudSync->pushLarvicidePoint(*point, campaign->companyCode);
}

void LarvicideRepositoryImpl::_startPointPush(qint64 pointId, qint64 campaignId)
{
    auto done = std::make_shared<AsyncCompletion>();
    // Registered before the task starts, because a QCoro task runs at once up to its first
    // suspension. Were it to end within that call, its removal would come before the insertion and
    // the entry would stay in the hash for good.
    _pointPushes.insert(campaignId, done);
    UncaughtErrors::runDetached(_runPointPush(pointId, campaignId, done));
}

QCoro::Task<void> LarvicideRepositoryImpl::_runPointPush(qint64 pointId, qint64 campaignId,
                                                         std::shared_ptr<AsyncCompletion> done)
{
    const auto self = shared_from_this();
    // The exception is kept aside so that success and failure both pass through the removal and
    // finish() below. Without that, a failed push would leave remove() waiting on a completion
    // that never ends.
    std::exception_ptr error;
    try {
        // The bool result is dropped; only an exception travels on, to runDetached.
        co_await _pushPointToCloud(pointId, campaignId);
    } catch (...) {
        error = std::current_exception();
    }
    // Removes this one key and value pair. A campaign with three running pushes has three entries
    // under its id, and the other two must remain for remove() to find.
    _pointPushes.remove(campaignId, done);
    done->finish();
    if (error) {
        std::rethrow_exception(error);
    }
}

// The changes are taken by value, so the coroutine frame has its own copy for as long as the
// update runs.
QCoro::Task<void> LarvicideRepositoryImpl::_updateAndPush(qint64 id, LarvicideCampaignsCompanion changes)
{
    const auto self = shared_from_this();
    const std::function<QCoro::Task<bool>(LarvicideCampaign)> push = _pushRow();
    co_await campaign_queries::updateThenPush<LarvicideCampaignsTable>(_database, id, changes, push);
}
