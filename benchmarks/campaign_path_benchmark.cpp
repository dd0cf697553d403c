// Speed of recording an adulticide route: AdulticideRepositoryImpl::appendPoint
// while a campaign's path grows fix by fix to --points points, against the
// raw floor of the same run: a bare sqlite3 prepared UPDATE of the same path
// text and length into the same row of the same table, on the same disk with
// the same connection settings (none: default journal and synchronous mode).
// Each append rewrites the whole path, so both grow with the path; the
// figures are the mean time per append over windows of --window fixes,
// side by side with their ratio; each window's floor runs right after its
// appends.
//
//   campaign_path_benchmark [--points 10000] [--window 1000] [--dir <folder for the files>]
//
// Not a test: it asserts nothing and is not run by ctest.
#include "core/cloud/backend_client.h"
#include "core/cloud/cloud_files.h"
#include "core/cloud/cloud_sync_service.h"
#include "core/cloud/supabase_storage_service.h"
#include "core/database/app_database.h"
#include "features/campaigns/data/repositories/adulticide_repository_impl.h"
#include "support/fake_credential_store.h"
#include "recording_benchmark_support.h"
#include "support/task_driver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

template <typename T> T wait(QCoro::Task<T> task)
{
    return task_driver::runToEnd(std::move(task));
}

using Options = RecordingOptions;

Options parse(const QStringList &args)
{
    return parseRecordingOptions(args, 1);
}

constexpr qint64 kCampaignId = 4242;

// A walk northwards at about 11 m a fix, with a speed on every fix.
void fixAt(int i, double &latitude, double &longitude, double &speed)
{
    latitude = 45.4642 + i * 1e-4;
    longitude = 9.19 + (i % 7) * 1e-5;
    speed = 1.0 + (i % 13) * 0.1;
}

struct Window {
    int first = 0; // 1-based
    int last = 0;
    double layerMs = 0; // mean per append
    double floorMs = 0;
};

// Window by window, the layer's appends and then the floor's updates of the
// texts those appends wrote, so that both see the disk in the same state.
std::vector<Window> run(const QString &folder, const Options &options)
{
    FakeCredentialStore credentials;
    auto database = std::make_shared<AppDatabase>(folder + QStringLiteral("/vantoro.sqlite"));
    // Nothing answers there; appends push nothing.
    auto backend = std::make_shared<BackendClient>(QUrl(QStringLiteral("http://127.0.0.1:1")),
                                                   QStringLiteral("key"), credentials);
    auto cloud = CloudSyncService::create(backend, database);
    auto storage = std::make_shared<SupabaseStorageService>(database, CloudFiles::forBackend(backend),
                                                            folder + QStringLiteral("/documents"));
    auto repository = std::make_shared<AdulticideRepositoryImpl>(database, cloud, storage);
    // A campaign being recorded; written directly, as the start's push
    // would only try the network.
    const AdulticideCampaignsCompanion campaign = AdulticideCampaignsCompanion::insert(
        QStringLiteral("Benchmark"), {.id = kCampaignId, .trackingStatus = CampaignTrackingStatus::tracking});
    wait(database->insert(campaign));
    BareFloor floor(folder + QStringLiteral("/bare.sqlite"), kCampaignId);

    std::vector<Window> windows;
    std::size_t scanned = 0; // bytes of the text searched for element ends
    std::vector<std::size_t> elementEnds;
    for (int first = 0; first < options.points; first += options.window) {
        const int last = qMin(options.points, first + options.window);
        QElapsedTimer timer;
        timer.start();
        for (int i = first; i < last; ++i) {
            double latitude = 0;
            double longitude = 0;
            double speed = 0;
            fixAt(i, latitude, longitude, speed);
            wait(repository->appendPoint(kCampaignId, latitude, longitude, speed));
        }
        const double layerMs = double(timer.nsecsElapsed()) / 1e6;

        // The texts the appends wrote: the stored text up to the end of each
        // element (flat objects, so each ends at its "}"), closed again.
        const AdulticideCampaignsTable t;
        const AdulticideCampaign row = wait(database->select(t).where(t.id.equals(kCampaignId)).getSingle());
        const std::string text = row.technicianPathJson->toStdString();
        for (; scanned < text.size(); ++scanned) {
            if (text[scanned] == '}') {
                elementEnds.push_back(scanned + 1);
            }
        }
        if (elementEnds.size() != std::size_t(last)) {
            qFatal("the path holds %zu points, not %d", elementEnds.size(), last);
        }
        std::string prefix;
        timer.restart();
        for (int i = first; i < last; ++i) {
            prefix.assign(text.data(), elementEnds[std::size_t(i)]);
            prefix.push_back(']');
            floor.update(prefix, row.lengthMeters);
        }
        const double floorMs = double(timer.nsecsElapsed()) / 1e6;
        const int count = last - first;
        windows.push_back({first + 1, last, layerMs / count, floorMs / count});
    }
    return windows;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const Options options = parse(app.arguments());
    QTemporaryDir temporary;
    const QString folder = options.dir.isEmpty() ? temporary.path() : options.dir;

    const std::vector<Window> windows = run(folder, options);
    std::printf("appendPoint against a bare sqlite3 UPDATE of the same text: %d points, windows of %d\n",
                options.points, options.window);
    std::printf("%-16s %14s %14s %8s\n", "points", "appendPoint ms", "floor ms", "ratio");
    double layerTotal = 0;
    double floorTotal = 0;
    for (const Window &w : windows) {
        const int count = w.last - w.first + 1;
        layerTotal += w.layerMs * count;
        floorTotal += w.floorMs * count;
        std::printf("%6d - %-7d %14.3f %14.3f %7.2fx\n", w.first, w.last, w.layerMs, w.floorMs,
                    w.layerMs / w.floorMs);
    }
    std::printf("%-16s %14.3f %14.3f %7.2fx\n", "all (mean)", layerTotal / options.points,
                floorTotal / options.points, layerTotal / floorTotal);
    return 0;
}
