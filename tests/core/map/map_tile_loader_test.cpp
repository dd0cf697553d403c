// Tiles through the process's cache and the tile path of the stand-in: the
// cache answers fresh tiles, stale ones are fetched again (and still shown
// offline), only real images of sane size are shown and stored, the
// User-Agent names the map component and the application, and the token
// reaches neither a file nor a line of the diagnostic log.
#include "core/diagnostics/debug_log_hooks.h"
#include "core/map/map_tile_loader.h"
#include "core/map/mapbox_tile_cache.h"
#include "fake_tile_server.h"
#include "support/await_task.h"
#include "support/fake_clock.h"

#include <QBuffer>
#include <QDirIterator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The shape of a real token: kind, point, 67 base64url characters, point, 22.
const QString kToken = QStringLiteral(
    "pk.ZZdistinctiveZZtokenZZ0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHI.QQ_distinct-tail_QQQQQ");

class MapTileLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(kToken.size(), 93);
        m_before = MapboxConfig::settings();
        MapboxConfig::use(server.settings());
        MapboxTileCache::reset();
        ASSERT_TRUE(log.init(supportDir.path()));
        installDebugLogHooks(log);
    }
    void TearDown() override
    {
        removeDebugLogHooks();
        MapboxTileCache::reset();
        MapboxConfig::use(m_before);
    }

    QImage load(int z, int x, int y) { return awaitTask(loader.load(z, x, y)); }
    bool cached(int z, int x, int y)
    {
        return awaitTask(MapboxTileCache::instance().lookup(MapboxConfig::tileUrl(z, x, y))).has_value();
    }
    static QString key(int z, int x, int y) { return QStringLiteral("%1/%2/%3").arg(z).arg(x).arg(y); }

    FakeClock clock;
    FakeTileServer server{kToken};
    QTemporaryDir documents;
    QTemporaryDir supportDir;
    DebugLog log;
    MapTileLoader loader;

private:
    MapboxSettings m_before;
};

TEST_F(MapTileLoaderTest, FetchesOnceThenAnswersFromTheCacheUntilStale)
{
    awaitTask(MapboxTileCache::initialize(documents.path()));
    ASSERT_TRUE(MapboxTileCache::isReady());

    const QImage first = load(14, 8710, 5853);
    EXPECT_EQ(first.size(), QSize(512, 512));
    EXPECT_EQ(server.requestsFor("14/8710/5853"), 1);
    const QList<RecordedRequest> requests = server.requests();
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_EQ(requests.last().header("User-Agent"), "VantoroMap (com.vantoro.test)");
    EXPECT_EQ(requests.last().parameter("access_token"), kToken);

    EXPECT_FALSE(load(14, 8710, 5853).isNull());
    EXPECT_EQ(server.requestsFor("14/8710/5853"), 1) << "a fresh tile comes from the cache";

    clock.advanceSecs(MapboxTileCache::freshnessSeconds);
    EXPECT_FALSE(load(14, 8710, 5853).isNull());
    EXPECT_EQ(server.requestsFor("14/8710/5853"), 2) << "a stale tile is fetched again";

    // Stale and the service fails: the stale copy is shown.
    clock.advanceSecs(MapboxTileCache::freshnessSeconds);
    server.setFault("14/8710/5853", FakeTileServer::Fault::failing(503));
    EXPECT_EQ(load(14, 8710, 5853).size(), QSize(512, 512));
    EXPECT_EQ(server.requestsFor("14/8710/5853"), 3);
}

TEST_F(MapTileLoaderTest, ShowsAndStoresOnlyImagesOfSaneSize)
{
    QImage wide(2048, 8, QImage::Format_RGB32);
    wide.fill(Qt::red);
    QByteArray widePng;
    QBuffer buffer(&widePng);
    buffer.open(QIODevice::WriteOnly);
    wide.save(&buffer, "PNG");
    QByteArray huge(MapTileLoader::maxTileBytes + 1, '\x01');
    huge.replace(0, 8, "\x89PNG\r\n\x1a\n");

    struct Case {
        const char *what;
        FakeTileServer::Fault fault;
    };
    const Case cases[] = {
        {"a captive portal's HTML with 200", FakeTileServer::Fault::portal()},
        {"a server error", FakeTileServer::Fault::failing(500)},
        {"a missing tile", FakeTileServer::Fault::failing(404)},
        {"an image wider than 1,024 pixels", FakeTileServer::Fault::answering(widePng)},
        {"a body over 1 MiB", FakeTileServer::Fault::answering(huge)},
    };
    int x = 0;
    for (const Case &c : cases) {
        ++x;
        server.setFault(key(12, x, 7), c.fault);
        EXPECT_TRUE(load(12, x, 7).isNull()) << c.what;
        EXPECT_FALSE(cached(12, x, 7)) << c.what;
        EXPECT_EQ(server.requestsFor(key(12, x, 7)), 1) << c.what;
    }
    // A wrong token is refused by the service: nothing shown, nothing stored.
    MapboxSettings wrong = server.settings();
    wrong.accessToken = QStringLiteral("pk.wrong-token-of-another-account");
    MapboxConfig::use(wrong);
    EXPECT_TRUE(load(12, 40, 7).isNull());
    EXPECT_FALSE(cached(12, 40, 7));
}

TEST_F(MapTileLoaderTest, TheTokenReachesNoFileAndNoLogLineAndANewTokenKeepsTheCache)
{
    awaitTask(MapboxTileCache::initialize(documents.path()));
    // A short map session over a 4 x 3 block of tiles, one failing, one slow,
    // one answering HTML.
    server.setFault(key(15, 17421, 11707), FakeTileServer::Fault::failing(500));
    server.setFault(key(15, 17422, 11707), FakeTileServer::Fault::slow(1500));
    server.setFault(key(15, 17423, 11708), FakeTileServer::Fault::portal());
    int shown = 0;
    for (int x = 17420; x < 17424; ++x) {
        for (int y = 11706; y < 11709; ++y) {
            shown += load(15, x, y).isNull() ? 0 : 1;
        }
    }
    EXPECT_EQ(shown, 10);
    // Whatever else writes the token into a printed line is hidden as well.
    qWarning() << "richiesta" << MapboxConfig::tileUrl(1, 0, 0) << "token nudo" << kToken;
    awaitTask(log.flush());

    const QStringList lines = log.lines();
    bool failureLogged = false;
    for (const QString &line : lines) {
        EXPECT_FALSE(line.contains(kToken)) << line.toStdString();
        EXPECT_FALSE(line.contains(kToken.mid(3, 20))) << line.toStdString();
        failureLogged = failureLogged || line.contains("[MapTiles]");
    }
    EXPECT_TRUE(failureLogged);
    const QByteArray tokenBytes = kToken.toUtf8();
    int files = 0;
    for (const QString &folder : {documents.path(), supportDir.path()}) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            EXPECT_FALSE(file.readAll().contains(tokenBytes)) << file.fileName().toStdString();
            ++files;
        }
    }
    EXPECT_GT(files, 10) << "the tiles and the log were written";

    // A new token: the tiles stored with the old one still answer, without a request.
    const int before = int(server.requests().size());
    MapboxSettings renewed = server.settings();
    renewed.accessToken = QStringLiteral("pk.renewed-token-after-rotation-0123456789");
    MapboxConfig::use(renewed);
    EXPECT_EQ(load(15, 17420, 11706).size(), QSize(512, 512));
    EXPECT_EQ(int(server.requests().size()), before);
}

TEST_F(MapTileLoaderTest, AnUnwritableDocumentsDirectoryIsLoggedOnceAndMapsStillShowTiles)
{
    QFile blocker(documents.filePath("not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    awaitTask(MapboxTileCache::initialize(documents.filePath("not-a-folder")));

    EXPECT_FALSE(MapboxTileCache::isReady());
    int failures = 0;
    for (const QString &line : log.lines()) {
        if (line.contains("[MapboxTileCache] Inizializzazione fallita")) {
            ++failures;
            EXPECT_TRUE(
                line.contains("[app] [MapboxTileCache] Inizializzazione fallita, si userà la cache di "
                              "default: impossibile creare la cartella"))
                << line.toStdString();
            // The stack trace follows on continuation lines.
            EXPECT_GE(line.count("\n    "), 2) << line.toStdString();
        }
    }
    EXPECT_EQ(failures, 1);

    // The maps go on with a memory cache.
    EXPECT_FALSE(MapboxTileCache::instance().onDisk());
    EXPECT_EQ(load(16, 34841, 23414).size(), QSize(512, 512));
    EXPECT_FALSE(load(16, 34841, 23414).isNull());
    EXPECT_EQ(server.requestsFor("16/34841/23414"), 1);
}

TEST_F(MapTileLoaderTest, InitializeOpensTheCacheUnderTheDocumentsDirectory)
{
    awaitTask(MapboxTileCache::initialize(documents.path()));
    EXPECT_TRUE(MapboxTileCache::isReady());
    AsyncTileCache &cache = MapboxTileCache::instance();
    EXPECT_TRUE(cache.onDisk());
    EXPECT_EQ(cache.folder(), QDir(documents.path()).filePath("map_tile_cache"));
    EXPECT_EQ(cache.maxBytes(), 524'288'000);
    EXPECT_EQ(cache.freshnessSeconds(), 7'776'000);
}

} // namespace
