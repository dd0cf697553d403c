// The prefetch against the stand-in's geocoding and tile paths: which answers
// download what (counted at the stand-in), the 45-second gap per key on the
// program's clock, one run per key at a time, fresh tiles kept, stale ones
// replaced, failing and slow tiles skipped, and never more than six
// requests at once.
#include "core/diagnostics/debug_log_hooks.h"
#include "core/map/mapbox_tile_cache.h"
#include "core/map/mapbox_tile_prefetcher.h"
#include "fake_tile_server.h"
#include "support/await_task.h"
#include "support/fake_clock.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Answer = devbackend::GeocodingService::Answer;

const QString kToken = QStringLiteral(
    "pk.PrefetchZZtokenZZ0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN.QQ_prefetch-tail_QQQQ");

// A real, decodable PNG is needed as the default tile body, because a body that is not an image is
// not stored. Eight pixels a side keeps runs of thousands of tiles cheap.
QByteArray smallPng()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class MapboxTilePrefetcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The configuration is process-wide, so the settings found here are kept before being
        // replaced and are put back in TearDown.
        m_before = MapboxConfig::settings();
        MapboxConfig::use(server.settings());
        server.setDefaultTileBody(smallPng());
        MapboxTilePrefetcher::reset();
        openCache();
        ASSERT_TRUE(log.init(supportDir.path()));
        installDebugLogHooks(log);
    }
    void TearDown() override
    {
        // The hooks go first: they were given the fixture's log, which is destroyed after TearDown
        // and must not be reached by a later message.
        removeDebugLogHooks();
        MapboxTilePrefetcher::reset();
        MapboxTileCache::reset();
        MapboxConfig::use(m_before);
    }

    // A new, empty cache on disk; in memory-backed storage where there is
    // some, since every stored tile is synced to disk and these runs store
    // thousands.
    void openCache()
    {
        // The cache lets go of its folder before the assignment below, which destroys the previous
        // QTemporaryDir and with it the folder on disk.
        MapboxTileCache::reset();
        // A path that does not exist is not writable either, so systems without it fall back to
        // the ordinary temporary directory.
        documents = QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                        ? std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/vantoro-prefetch-XXXXXX"))
                        : std::make_unique<QTemporaryDir>();
        awaitTask(MapboxTileCache::initialize(documents->path()));
        // A fatal assertion in a helper leaves only the helper, so the calling test still goes on
        // after a failure here.
        ASSERT_TRUE(MapboxTileCache::isReady());
    }
    // Runs a prefetch to its end (a slow tile takes its 8-second time-out).
    void prefetch(GeoPoint point, const QString &key)
    {
        const auto outcome = task_driver::start(MapboxTilePrefetcher::prefetchIfNeeded(point, key));
        ASSERT_TRUE(task_driver::runUntilDone(*outcome, 60000)) << key.toStdString();
    }
    int geocodingRequests() { return int(server.geocoding().requests().size()); }
    std::optional<CachedTile> cached(const TileKey &tile)
    {
        // The cache is keyed by the tile's URL, so the lookup must build it through MapboxConfig
        // just as the test's own stores do. An empty optional means nothing is held; a stale tile
        // still comes back, marked as such.
        return awaitTask(
            MapboxTileCache::instance().lookup(MapboxConfig::tileUrl(tile.zoom, tile.x, tile.y)));
    }
    QStringList prefetchLines() const { return log.lines().filter(QStringLiteral("[MapboxTilePrefetcher]")); }

    FakeClock clock;
    FakeTileServer server{kToken};
    // Held by pointer so that openCache can swap in an empty folder in the middle of a test.
    std::unique_ptr<QTemporaryDir> documents;
    QTemporaryDir supportDir;
    DebugLog log;

private:
    MapboxSettings m_before;
};

TEST_F(MapboxTilePrefetcherTest, GeocodingAnswersDecideWhatIsDownloaded)
{
    struct Case {
        const char *what;
        Answer answer;
        GeoPoint point;
        int tiles; // downloaded; 0: nothing fetched and nothing printed
    };
    Answer slow = Answer::centreOnly(9.19, 45.4642);
    slow.delayMs = 6500;
    // Argument order differs within a row: the answers take longitude before latitude (9.19,
    // 45.4642), while GeoPoint takes latitude first. The box is west, south, east, north. The
    // counts show that the area is bounded: the world-sized box asks for 2,863 tiles, hardly more
    // than the 2,845 of the large place.
    const Case cases[] = {
        {"a status other than 200", Answer::failing(503), {45.4642, 9.19}, 0},
        {"no features", Answer::noFeatures(), {45.4642, 9.19}, 0},
        {"neither bbox nor centre", Answer::neither(), {45.4642, 9.19}, 0},
        {"an answer after the 6-second time-out", slow, {45.4642, 9.19}, 0},
        {"the centre only", Answer::centreOnly(9.19, 45.4642), {45.4642, 9.19}, 2146},
        {"a large place", Answer::withBbox(12.2, 41.6, 12.8, 42.2), {41.9, 12.5}, 2845},
        {"a world-sized box", Answer::withBbox(-180, -90, 180, 90), {45.4642, 9.19}, 2863},
        {"a point-sized place", Answer::withBbox(9, 45, 9, 45), {45, 9}, 70},
    };
    int number = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Several cases share a point, so tiles left by an earlier one would be fresh and would
        // lower the count of requests.
        openCache();
        server.clearRequests();
        server.geocoding().reset();
        server.geocoding().setAnswer(c.answer);
        // The clock stands still through the loop, so a shared key would put every case after the
        // first inside the 45-second gap. The number gives each its own key: larvicide-1,
        // larvicide-2 and so on.
        const QString key = QStringLiteral("larvicide-%1").arg(++number);
        // The log is not emptied between cases. The lines already there are counted now and cut
        // off with mid() after the run, leaving those of this case.
        const int linesBefore = int(prefetchLines().size());

        prefetch(c.point, key);

        const auto asked = server.geocoding().requests();
        // Fatal, because the checks below index the first request.
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_DOUBLE_EQ(asked[0].latitude, c.point.latitude);
        EXPECT_DOUBLE_EQ(asked[0].longitude, c.point.longitude);
        EXPECT_EQ(asked[0].types, "place");
        EXPECT_EQ(server.tileRequestCount(), c.tiles);
        EXPECT_LE(server.maxConcurrentTileRequests(), MapboxTilePrefetcher::downloadWorkers);
        // This holds for the failing answers too: an attempt is recorded whatever the geocoding
        // returned.
        EXPECT_TRUE(MapboxTilePrefetcher::lastAttempt(key).has_value()) << "the attempt counts for the gap";
        EXPECT_FALSE(MapboxTilePrefetcher::isInFlight(key));

        awaitTask(log.flush());
        const QStringList lines = prefetchLines().mid(linesBefore);
        if (c.tiles == 0) {
            EXPECT_TRUE(lines.isEmpty()) << lines.join('\n').toStdString();
        } else {
            // A run that downloads prints exactly two lines, one before and one after. Only their
            // ends are compared, since the log puts its own prefix in front.
            ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
            EXPECT_TRUE(lines[0].endsWith(
                QStringLiteral("[MapboxTilePrefetcher] \"%1\": pre-download di %2 tile\u2026")
                    .arg(key)
                    .arg(c.tiles)))
                << lines[0].toStdString();
            EXPECT_TRUE(lines[1].endsWith(
                QStringLiteral("[MapboxTilePrefetcher] \"%1\": pre-download completato.").arg(key)))
                << lines[1].toStdString();
            // Every tile landed in the cache, under the tile layer's URL.
            EXPECT_TRUE(cached({19, tile_enumeration::column(c.point.longitude, 19),
                                tile_enumeration::row(c.point.latitude, 19)}));
        }
    }
}

TEST_F(MapboxTilePrefetcherTest, OneAttemptPerKeyEveryFortyFiveSeconds)
{
    const GeoPoint point{45, 9};
    // The cache is not ready: nothing, and no attempt kept.
    MapboxTileCache::reset();
    // The steps below use this same key, so an attempt recorded here would make the step at 0
    // seconds fall within the gap.
    prefetch(point, "adulticide-7");
    EXPECT_EQ(geocodingRequests(), 0);
    EXPECT_FALSE(MapboxTilePrefetcher::lastAttempt("adulticide-7"));
    openCache();

    struct Step {
        qint64 afterSeconds; // since the first call
        Answer answer;
        int geocoding; // requests so far
        int tiles;     // tile requests so far
    };
    // Attempts count at 0, 50 and 95 seconds. Calls turned away do not extend the gap: had the one
    // at 44 counted, the one at 50 would come only 6 seconds later. The last step is exactly 45
    // seconds after the fourth, so the gap is over at 45, not after it.
    const Step steps[] = {
        {0, Answer::failing(500), 1, 0},            // fails, still counts
        {30, Answer::withBbox(9, 45, 9, 45), 1, 0}, // within the gap: nothing
        {44, Answer::withBbox(9, 45, 9, 45), 1, 0},
        {50, Answer::withBbox(9, 45, 9, 45), 2, 70}, // runs
        {80, Answer::withBbox(9, 45, 9, 45), 2, 70}, // within the gap of the third call
        {95, Answer::withBbox(9, 45, 9, 45), 3, 70}, // runs; every tile is fresh in the cache
    };
    const QDateTime start = clock.now();
    for (const Step &step : steps) {
        SCOPED_TRACE(step.afterSeconds);
        // Set from the fixed start rather than advanced, as the steps hold absolute offsets.
        clock.set(start.addSecs(step.afterSeconds));
        server.geocoding().setAnswer(step.answer);
        prefetch(point, "adulticide-7");
        // Nothing is cleared between steps, so both counts are running totals.
        EXPECT_EQ(geocodingRequests(), step.geocoding);
        EXPECT_EQ(server.tileRequestCount(), step.tiles);
    }
    // Another key has its own gap.
    prefetch(point, "larvicide-7");
    // Three requests from the steps plus this one, made at the same instant as the last run of the
    // other key.
    EXPECT_EQ(geocodingRequests(), 4);
}

TEST_F(MapboxTilePrefetcherTest, ACallWhileTheKeyRunsReturnsAtOnce)
{
    Answer slow = Answer::withBbox(9, 45, 9, 45);
    slow.delayMs = 800;
    server.geocoding().setAnswer(slow);
    const auto first = task_driver::start(MapboxTilePrefetcher::prefetchIfNeeded({45, 9}, "larvicide-3"));
    // True as soon as start returns, so the key is marked before the run first waits. The 800 ms
    // answer keeps it marked during the second call.
    EXPECT_TRUE(MapboxTilePrefetcher::isInFlight("larvicide-3"));
    // Even past the gap, the running key is not started again.
    clock.advanceSecs(60);
    const auto second = task_driver::start(MapboxTilePrefetcher::prefetchIfNeeded({45, 9}, "larvicide-3"));
    EXPECT_TRUE(second->done) << "returned without waiting";
    ASSERT_TRUE(task_driver::runUntilDone(*first, 30000));
    EXPECT_FALSE(MapboxTilePrefetcher::isInFlight("larvicide-3"));
    EXPECT_EQ(geocodingRequests(), 1);
    EXPECT_EQ(server.tileRequestCount(), 70);
}

TEST_F(MapboxTilePrefetcherTest, FreshTilesAreKeptAndFailingOnesSkipped)
{
    server.geocoding().setAnswer(Answer::withBbox(9, 45, 9, 45));
    std::vector<TileKey> tiles;
    // The bounds of the single point match the box of the answer, so this lists the tiles the
    // prefetch will ask for and lets the test prepare some beforehand.
    for (const TileKey &tile : enumerateTiles(GeoBounds::of({{45, 9}}))) {
        tiles.push_back(tile);
    }
    ASSERT_EQ(tiles.size(), 70u);
    const auto name = [](const TileKey &t) {
        return QStringLiteral("%1/%2/%3").arg(t.zoom).arg(t.x).arg(t.y);
    };
    const TileKey fresh = tiles[3], stale = tiles[10], missing = tiles[20], slow = tiles[21],
                  portal = tiles[40];
    AsyncTileCache &cache = MapboxTileCache::instance();
    const QByteArray old("old bytes");
    const auto url = [](const TileKey &t) { return MapboxConfig::tileUrl(t.zoom, t.x, t.y); };
    // The third argument is when the tile goes stale, on the fake clock: three days ahead is
    // fresh, one second ago is already stale.
    ASSERT_TRUE(awaitTask(cache.store(url(fresh), old, clock.now().addDays(3))));
    ASSERT_TRUE(awaitTask(cache.store(url(stale), old, clock.now().addSecs(-1))));
    server.setFault(name(missing), FakeTileServer::Fault::failing(404));
    server.setFault(name(slow), FakeTileServer::Fault::slow(9000));
    server.setFault(name(portal), FakeTileServer::Fault::portal());

    prefetch({45, 9}, "adulticide-12");

    enum class Held { nothing, oldBytes, downloaded };
    struct Expect {
        const char *what;
        TileKey tile;
        int requests;
        Held held;
    };
    const Expect expected[] = {
        {"fresh: not asked again", fresh, 0, Held::oldBytes},
        {"stale: asked and replaced", stale, 1, Held::downloaded},
        {"404: skipped", missing, 1, Held::nothing},
        {"8-second time-out: skipped", slow, 1, Held::nothing},
        {"not an image: not stored", portal, 1, Held::nothing},
        {"any other", tiles[69], 1, Held::downloaded},
    };
    for (const Expect &e : expected) {
        EXPECT_EQ(server.requestsFor(name(e.tile)), e.requests) << e.what;
        const std::optional<CachedTile> entry = cached(e.tile);
        // No entry is tested first, since the bytes can be read only when there is one. The same
        // order makes the entry's use below valid: downloaded implies that it exists.
        const Held held = !entry ? Held::nothing : entry->bytes == old ? Held::oldBytes : Held::downloaded;
        EXPECT_EQ(held, e.held) << e.what;
        if (held == Held::downloaded) {
            EXPECT_FALSE(entry->stale) << e.what;
            // Stored fresh for 90 days from now.
            EXPECT_EQ(entry->staleAt.toSecsSinceEpoch(),
                      clock.now().toSecsSinceEpoch() + MapboxTilePrefetcher::storedStalenessSeconds)
                << e.what;
        }
    }
    // All 70 tiles but the fresh one, each asked once: the three that fail are not tried again.
    EXPECT_EQ(server.tileRequestCount(), 69);
    // The slow tile held one worker while the others went on in parallel.
    EXPECT_LE(server.maxConcurrentTileRequests(), MapboxTilePrefetcher::downloadWorkers);
    EXPECT_GE(server.maxConcurrentTileRequests(), 2);
    // The tile requests carry no header of the map views.
    for (const RecordedRequest &request : server.requests()) {
        // The recorded requests are narrowed to the tile path, so other requests do not enter the
        // check.
        if (request.path.startsWith(QStringLiteral("/styles/"))) {
            EXPECT_NE(request.header("User-Agent"), MapboxConfig::userAgent().toUtf8());
        }
    }
}

} // namespace
