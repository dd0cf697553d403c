// Speed and memory of recording an adulticide route with the tracker open:
// --points fixes fed one at a time through the process-wide recorder while
// a TechnicianAdulticideTrackerViewModel shows the campaign and a
// LiveTrackingMapViewModel takes its inputs, as the screen's map does. The
// time of a fix runs from the fix to the screen showing it (the append, the
// watch's new row, the view model's path and the map's inputs); the floor
// of the same run is a bare sqlite3 prepared UPDATE of the same path text,
// as in campaign_path_benchmark. Per window of --window fixes: the mean
// time per fix, the floor, their ratio, how much the resident memory grew
// since the first fix and the size of the path text beside it.
//
//   campaign_tracker_benchmark [--points 10000] [--window 1000] [--dir <folder for the files>]
//
// Not a test: it asserts nothing and is not run by ctest.
#include "core/cloud/backend_client_setup.h"
#include "core/database/app_database_provider.h"
#include "core/location/location_helper.h"
#include "core/map/live_tracking_map_view_model.h"
#include "core/session/session_providers.h"
#include "features/campaigns/presentation/providers/adulticide_route_recorder.h"
#include "features/campaigns/presentation/screens/technician_adulticide_tracker_view_model.h"
#include "support/fake_credential_store.h"
#include "support/fake_foreground_service.h"
#include "support/fake_location_service.h"
#include "support/fake_permission_service.h"
#include "recording_benchmark_support.h"
#include "support/task_driver.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

template <typename T> T wait(QCoro::Task<T> task)
{
    return task_driver::runToEnd(std::move(task));
}

using Options = RecordingOptions;

Options parse(const QStringList &args)
{
    return parseRecordingOptions(args, 2);
}

constexpr qint64 kCampaignId = 4242;

DevicePosition fixAt(int i)
{
    DevicePosition fix;
    fix.latitude = 45.4642 + i * 1e-4;
    fix.longitude = 9.19 + (i % 7) * 1e-5;
    fix.speed = 1.0 + (i % 13) * 0.1;
    return fix;
}

// Resident memory in bytes.
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const Options options = parse(app.arguments());
    QTemporaryDir temporary;
    const QString folder = options.dir.isEmpty() ? temporary.path() : options.dir;
    qputenv("XDG_DATA_HOME", folder.toUtf8());
    QCoreApplication::setApplicationName(QStringLiteral("vantoro_tracker_benchmark"));
    QFile::remove(AppDatabase::defaultPath());

    FakeForegroundService service;
    FakePermissionService permissions;
    for (DevicePermission permission : {DevicePermission::notification, DevicePermission::locationWhenInUse}) {
        permissions.states.insert(permission, PermissionStatus::granted);
        permissions.requestAnswers.insert(permission, PermissionStatus::granted);
    }
    auto location = std::make_shared<FakeLocationService>();
    location->position = fixAt(0);
    FakeCredentialStore credentials;
    Localizer localizer;
    ProviderContainer container;
    // Nothing answers there; the start's push only tries the network.
    wait(initializeBackendClient(container, QUrl(QStringLiteral("http://127.0.0.1:1")), QStringLiteral("key"),
                                 credentials));
    container.notifier(locationServiceProvider).setState(location);
    AppSession session;
    session.role = AppRole::technician;
    session.companyCode = QStringLiteral("ACME");
    session.technicianName = QStringLiteral("Luca Verdi");
    container.notifier(sessionProvider).setState(session);
    const std::shared_ptr<AppDatabase> database = container.read(appDatabaseProvider);
    wait(database->insert(AdulticideCampaignsCompanion::insert(
        QStringLiteral("Benchmark"), {.id = kCampaignId, .companyCode = QStringLiteral("ACME")})));

    TechnicianAdulticideTrackerViewModel tracker(container, localizer, kCampaignId);
    LiveTrackingMapViewModel map;
    QObject::connect(&tracker, &TechnicianAdulticideTrackerViewModel::pointsChanged, &map, [&] {
        map.setKmlRoute(tracker.kmlPoints());
        map.setTechnicianPoints(tracker.technicianPoints());
    });
    const std::shared_ptr<AdulticideRouteRecorder> recorder = container.read(adulticideRouteRecorderProvider);
    QObject screen;
    wait(recorder->start(kCampaignId, ViewContext{&screen, &localizer, [](const QString &) {}}));
    const auto shown = [&](int count) {
        while (tracker.technicianPoints().size() < count || map.technicianPoints().size() < count) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    };
    shown(1);

    BareFloor floor(folder + QStringLiteral("/bare.sqlite"), kCampaignId);
    const qint64 baseline = residentBytes();
    std::printf("%-13s %12s %12s %8s %10s %10s\n", "fixes", "ms per fix", "floor ms", "ratio", "grown MiB",
                "path MiB");
    for (int first = 1; first < options.points; first += options.window) {
        const int last = qMin(options.points, first + options.window);
        QElapsedTimer timer;
        timer.start();
        for (int i = first; i < last; ++i) {
            emit location->lastStream->positionUpdated(fixAt(i));
            shown(i + 1);
        }
        const double layerMs = double(timer.nsecsElapsed()) / 1e6 / (last - first);

        const AdulticideCampaignsTable t;
        const AdulticideCampaign row = wait(database->select(t).where(t.id.equals(kCampaignId)).getSingle());
        const std::string text = row.technicianPathJson->toStdString();
        timer.restart();
        for (int i = first; i < last; ++i) {
            floor.update(text, row.lengthMeters);
        }
        const double floorMs = double(timer.nsecsElapsed()) / 1e6 / (last - first);
        // The growth of the resident memory since the first fix beside the
        // size of the path text: flat beyond the path means the first grows
        // no faster than a small multiple of the second.
        const double grown = double(residentBytes() - baseline) / (1024.0 * 1024.0);
        const double pathMiB = double(text.size()) / (1024.0 * 1024.0);
        std::printf("%5d-%-7d %12.3f %12.3f %8.2f %10.1f %10.2f\n", first + 1, last, layerMs, floorMs,
                    floorMs > 0 ? layerMs / floorMs : 0.0, grown, pathMiB);
    }
    wait(recorder->stop(kCampaignId));
    return 0;
}
