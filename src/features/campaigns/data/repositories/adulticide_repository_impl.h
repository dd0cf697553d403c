// AdulticideRepository over the local database, the cloud sync and the file
// queue. Create through std::make_shared: a running operation keeps the
// repository alive.
//
// State: the append lane of each campaign (appends to one campaign run one
// at a time, in call order) and, per campaign that is being recorded, the
// path text this object wrote last with its last point. A fix is then added
// to that text without reading the whole path again, as long as the stored
// text is still the one written here; any other text is read in full.
#pragma once

#include "features/campaigns/data/repositories/serial_lanes.h"
#include "features/campaigns/domain/repositories/adulticide_repository.h"
#include "shared/models/geo_point.h"

#include <QHash>

#include <functional>
#include <memory>

class AppDatabase;
class CloudSyncService;
class SupabaseStorageService;

class AdulticideRepositoryImpl : public AdulticideRepository,
                                 public std::enable_shared_from_this<AdulticideRepositoryImpl> {
public:
    // Folder of the planned routes' compressed copies under the documents
    // directory.
    static inline const QString kKmlCacheFolder = QStringLiteral("campaign_kml_cache");

    AdulticideRepositoryImpl(std::shared_ptr<AppDatabase> database,
                             std::shared_ptr<CloudSyncService> cloudSync,
                             std::shared_ptr<SupabaseStorageService> storage);

    QCoro::Task<qint64> create(CreateRequest request) override;
    QCoro::Task<void> startTracking(qint64 id) override;
    QCoro::Task<void> appendPoint(qint64 id, double latitude, double longitude, double speed) override;
    QCoro::Task<void> pauseTracking(qint64 id) override;
    QCoro::Task<void> stopAndSave(qint64 id) override;
    QCoro::Task<void> approve(qint64 id) override;
    QCoro::Task<void> requestChanges(qint64 id, std::optional<QString> note) override;
    QCoro::Task<void> remove(qint64 id) override;

    Stream<QList<AdulticideCampaign>> watchAll(QString companyCode) override;
    Stream<QList<AdulticideCampaign>> watchForTechnician(QString companyCode,
                                                         QString technicianName) override;
    Stream<QList<AdulticideCampaign>> watchApprovedForClient(qint64 clientId) override;
    Stream<std::optional<AdulticideCampaign>> watchCampaign(qint64 id) override;

    // <documents>/campaign_kml_cache/<id>.kmz
    QString kmlLocalPath(qint64 campaignId) const;

private:
    // A path as this object writes it: the path JSON of encodeGeoPath and
    // its last point (none for the empty path).
    struct RecordedPath {
        QString text;
        std::optional<TimedGeoPoint> last;
    };

    // The campaign row as stored now, pushed: true when the cloud took it.
    QCoro::Task<bool> _pushToCloud(qint64 id);
    std::function<QCoro::Task<bool>(AdulticideCampaign)> _pushRow() const;
    // Compresses the KML text to the local copy and queues its upload.
    QCoro::Task<void> _enqueueKmlUpload(qint64 campaignId, QString companyCode, QString kmlText);
    // Takes back a create whose route could not be stored: the row and the
    // local copy go. Never fails.
    QCoro::Task<void> _undoCreate(qint64 id);
    // The stored path of the campaign in the form appends extend. Throws
    // GeoPathFormatError when the stored text is not a path JSON.
    RecordedPath _recordedPath(qint64 id, const std::optional<QString> &stored) const;
    QCoro::Task<void> _updateAndPush(qint64 id, AdulticideCampaignsCompanion changes);

    std::shared_ptr<AppDatabase> _database;
    std::shared_ptr<CloudSyncService> _cloudSync;
    std::shared_ptr<SupabaseStorageService> _storage;
    SerialLanes _appendLanes;
    QHash<qint64, RecordedPath> _lastWrittenPaths;
};
