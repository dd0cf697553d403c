// The technician's device for the campaign screens' tests: the technician
// home's world (a local database, a backend out of reach, Luca Verdi of
// "ACME" signed in, a fake clock) with the phone's facilities faked: the
// location (position requests and position streams the test feeds), the
// foreground service with its notification, and the permissions (all
// granted unless a test says otherwise). Helpers write campaigns as the
// office would have and read them back.
#pragma once

#include "features/technician/presentation/technician_home_world.h"

#include "core/location/gps_foreground_service.h"
#include "core/location/location_helper.h"
#include "core/utils/geo_distance.h"
#include "core/utils/geo_path_codec.h"
#include "features/campaigns/presentation/providers/adulticide_route_recorder.h"
#include "features/campaigns/presentation/providers/campaign_providers.h"

#include "support/fake_foreground_service.h"
#include "support/fake_location_service.h"
#include "support/fake_permission_service.h"

namespace campaign_screens_testing {

using technician_home_testing::kCompany;
using technician_home_testing::kTechnician;

class CampaignScreensWorld : public technician_home_testing::TechnicianHomeWorld {
public:
    explicit CampaignScreensWorld(const QString &language = QStringLiteral("it"))
        : TechnicianHomeWorld(QDate(2026, 3, 18), QTime(10, 0), language)
    {
        GpsForegroundService::resetInitializationForTests();
        for (DevicePermission permission : {DevicePermission::notification, DevicePermission::locationWhenInUse,
                                            DevicePermission::locationAlways}) {
            permissions.states.insert(permission, PermissionStatus::granted);
            permissions.requestAnswers.insert(permission, PermissionStatus::granted);
        }
        location->position = FakeLocationService::at(45.4642, 9.1900);
        container->notifier(locationServiceProvider).setState(location);
    }

    std::shared_ptr<AdulticideRouteRecorder> recorder() const
    {
        return container->read(adulticideRouteRecorderProvider);
    }

    // An adulticide campaign of the signed-in technician (or another one).
    qint64 adulticide(const QString &name, CampaignTrackingStatus status = CampaignTrackingStatus::notStarted,
                      const QList<TimedGeoPoint> &path = {}, const QString &technician = kTechnician,
                      std::optional<QString> kml = std::nullopt)
    {
        AdulticideCampaign row;
        row.id = SyncId::next();
        row.companyCode = kCompany;
        row.name = name;
        row.clientName = QStringLiteral("Rossi Alimentari Srl");
        row.assignedTechnician = technician;
        row.trackingStatus = status;
        row.kmlTrackBase = std::move(kml);
        row.createdAt = clock.now();
        if (!path.isEmpty()) {
            row.technicianPathJson = encodeGeoPath(path);
            for (int i = 1; i < path.size(); ++i) {
                row.lengthMeters += haversineMeters(path[i - 1].point, path[i].point);
            }
        }
        awaitTask(database->insert(row));
        return row.id;
    }
    qint64 larvicide(const QString &name, const QString &technician = kTechnician)
    {
        LarvicideCampaign row;
        row.id = SyncId::next();
        row.companyCode = kCompany;
        row.name = name;
        row.assignedTechnician = technician;
        row.createdAt = clock.now();
        awaitTask(database->insert(row));
        return row.id;
    }
    std::optional<AdulticideCampaign> adulticideRow(qint64 id) const
    {
        const AdulticideCampaignsTable t;
        return awaitTask(database->select(t).where(t.id.equals(id)).getSingleOrNull());
    }
    QList<TimedGeoPoint> path(qint64 id) const
    {
        const auto row = adulticideRow(id);
        return row ? decodeGeoPath(row->technicianPathJson.value_or(QString())) : QList<TimedGeoPoint>();
    }
    QList<LarvicidePoint> points(qint64 campaignId) const
    {
        const LarvicidePointsTable t;
        return awaitTask(database->select(t).where(t.campaignId.equals(campaignId)).get());
    }

    // Emits a fix on the stream the recorder listens to.
    bool feed(double latitude, double longitude)
    {
        if (!location->lastStream) {
            return false;
        }
        emit location->lastStream->positionUpdated(FakeLocationService::at(latitude, longitude));
        return true;
    }

    FakeForegroundService service;
    FakePermissionService permissions;
    std::shared_ptr<FakeLocationService> location = std::make_shared<FakeLocationService>();
};

} // namespace campaign_screens_testing
