// LarvicideRepository over the local database and the cloud sync. Create
// through std::make_shared: a running operation keeps the repository alive.
//
// The only state is the set of point pushes this object started and that
// have not ended: a campaign's deletion waits for them, so that none can
// queue its point again after the deletion dropped the queued points.
#pragma once

#include "features/campaigns/domain/repositories/larvicide_repository.h"

#include "core/cloud/async_completion.h"

#include <QMultiHash>

#include <functional>
#include <memory>

class AppDatabase;
class CloudSyncService;

class LarvicideRepositoryImpl : public LarvicideRepository,
                                public std::enable_shared_from_this<LarvicideRepositoryImpl> {
public:
    LarvicideRepositoryImpl(std::shared_ptr<AppDatabase> database,
                            std::shared_ptr<CloudSyncService> cloudSync);

    QCoro::Task<qint64> create(CreateRequest request) override;
    QCoro::Task<void> addPoint(qint64 campaignId, double latitude, double longitude, bool treated) override;
    QCoro::Task<void> closeCampaign(qint64 id) override;
    QCoro::Task<void> approve(qint64 id) override;
    QCoro::Task<void> requestChanges(qint64 id, std::optional<QString> note) override;
    QCoro::Task<void> remove(qint64 id) override;

    Stream<QList<LarvicideCampaign>> watchAll(QString companyCode) override;
    Stream<QList<LarvicideCampaign>> watchForTechnician(QString companyCode, QString technicianName) override;
    Stream<QList<LarvicideCampaign>> watchForClient(qint64 clientId) override;
    Stream<QList<LarvicidePoint>> watchPoints(qint64 campaignId) override;
    Stream<std::optional<LarvicideCampaign>> watchCampaign(qint64 id) override;

private:
    // The campaign row as stored now, pushed: true when the cloud took it.
    QCoro::Task<bool> _pushToCloud(qint64 id);
    std::function<QCoro::Task<bool>(LarvicideCampaign)> _pushRow() const;
    // The point with its campaign's company code; nothing when either row
    // is gone.
    QCoro::Task<bool> _pushPointToCloud(qint64 pointId, qint64 campaignId);
    // _pushPointToCloud started without waiting, registered until it ends.
    void _startPointPush(qint64 pointId, qint64 campaignId);
    QCoro::Task<void> _runPointPush(qint64 pointId, qint64 campaignId, std::shared_ptr<AsyncCompletion> done);
    // Updates the campaign and pushes it without waiting.
    QCoro::Task<void> _updateAndPush(qint64 id, LarvicideCampaignsCompanion changes);

    std::shared_ptr<AppDatabase> _database;
    std::shared_ptr<CloudSyncService> _cloudSync;
    // Campaign id → the point pushes of that campaign still running.
    QMultiHash<qint64, std::shared_ptr<AsyncCompletion>> _pointPushes;
};
