// The tile cache: keys without the token, fresh and stale lookups on a fake
// clock, eviction of the least recently used tiles, writes that die half-way,
// damaged files, the memory cache, and where the process's cache lives.
#include "core/map/mapbox_tile_cache.h"
#include "core/map/tile_cache.h"
#include "support/await_task.h"
#include "support/fake_clock.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString kUrl = QStringLiteral(
    "https://t.example/styles/v1/mapbox/streets-v12/tiles/256/14/8710/5853@2x?access_token=pk.SECRET");

QString urlOf(int x)
{
    return QStringLiteral("https://t.example/tiles/256/10/%1/7@2x?access_token=pk.SECRET").arg(x);
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

TEST(TileCacheTest, KeysAreTheUrlWithoutTheToken)
{
    const std::pair<QString, QString> cases[] = {
        {kUrl, "https://t.example/styles/v1/mapbox/streets-v12/tiles/256/14/8710/5853@2x"},
        {"https://t.example/a?x=1&access_token=pk.S&y=2", "https://t.example/a?x=1&y=2"},
        {"https://t.example/a?x=1", "https://t.example/a?x=1"},
        {"https://t.example/a", "https://t.example/a"},
    };
    for (const auto &[url, key] : cases) {
        EXPECT_EQ(TileCache::keyFor(url), key) << url.toStdString();
    }
}

TEST(TileCacheTest, StoresAndTellsFreshFromStaleOnTheClock)
{
    FakeClock clock;
    QTemporaryDir dir;
    for (const bool onDisk : {true, false}) {
        auto cache = onDisk ? TileCache::openOnDisk(dir.filePath("cache"), 1 << 20, 90 * 86400, clock)
                            : TileCache::inMemory(1 << 20, 90 * 86400, clock);
        EXPECT_FALSE(cache->lookup(kUrl));
        ASSERT_TRUE(cache->storeFresh(kUrl, "png-bytes"));

        std::optional<CachedTile> tile = cache->lookup(kUrl);
        ASSERT_TRUE(tile);
        EXPECT_EQ(tile->bytes, "png-bytes");
        EXPECT_FALSE(tile->stale);
        EXPECT_EQ(tile->staleAt, clock.now().addSecs(90 * 86400));

        // Another token finds the same tile.
        EXPECT_TRUE(cache->lookup(QString(kUrl).replace("pk.SECRET", "pk.NEW")));

        clock.advanceSecs(90 * 86400 - 1);
        EXPECT_FALSE(cache->lookup(kUrl)->stale);
        clock.advanceSecs(1);
        tile = cache->lookup(kUrl);
        ASSERT_TRUE(tile) << "a stale tile is still answered";
        EXPECT_TRUE(tile->stale);

        // A stale-at time of the caller's choice.
        ASSERT_TRUE(cache->store(kUrl, "newer", clock.now().addSecs(60)));
        EXPECT_EQ(cache->lookup(kUrl)->bytes, "newer");
        EXPECT_EQ(cache->entryCount(), 1);
    }
    // The token never reaches the disk.
    for (const QString &name : filesIn(dir.filePath("cache"))) {
        QFile file(dir.filePath("cache/" + name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains("pk.SECRET")) << name.toStdString();
    }
    // Reopened, the tile is still there.
    auto reopened = TileCache::openOnDisk(dir.filePath("cache"), 1 << 20, 90 * 86400, clock);
    EXPECT_EQ(reopened->lookup(kUrl)->bytes, "newer");
}

TEST(TileCacheTest, EvictsTheLeastRecentlyUsedTilesToStayWithinItsSize)
{
    FakeClock clock;
    QTemporaryDir dir;
    const QByteArray tile(1000, 't');
    // Room for three entries (each a little over 1,000 bytes with its header).
    auto cache = TileCache::openOnDisk(dir.path(), 3500, 3600, clock);
    for (int x = 0; x < 3; ++x) {
        clock.advanceSecs(1);
        ASSERT_TRUE(cache->storeFresh(urlOf(x), tile));
    }
    clock.advanceSecs(1);
    ASSERT_TRUE(cache->lookup(urlOf(0))); // 1 is now the least recently used
    clock.advanceSecs(1);
    ASSERT_TRUE(cache->storeFresh(urlOf(3), tile));

    EXPECT_TRUE(cache->lookup(urlOf(0)));
    EXPECT_FALSE(cache->lookup(urlOf(1)));
    EXPECT_TRUE(cache->lookup(urlOf(2)));
    EXPECT_TRUE(cache->lookup(urlOf(3)));
    EXPECT_LE(cache->totalBytes(), 3500);
    EXPECT_EQ(filesIn(dir.path()).size(), 3);

    // The use order survives a restart (by the files' times): a smaller limit
    // on reopening drops the least recently used first.
    clock.advanceSecs(1);
    ASSERT_TRUE(cache->lookup(urlOf(2)));
    cache.reset();
    auto smaller = TileCache::openOnDisk(dir.path(), 1100, 3600, clock);
    EXPECT_EQ(smaller->entryCount(), 1);
    EXPECT_TRUE(smaller->lookup(urlOf(2)));

    // A tile larger than the whole cache is not stored.
    EXPECT_FALSE(smaller->storeFresh(urlOf(9), QByteArray(2000, 'x')));
    EXPECT_TRUE(smaller->lookup(urlOf(2)));

    // The process's cache uses 500 MiB and 90 days.
    EXPECT_EQ(MapboxTileCache::maxBytes, 524'288'000);
    EXPECT_EQ(MapboxTileCache::freshnessSeconds, 7'776'000);
}

// A fresh start with a home of its own: the cache is opened and written under
// the cache location; a folder an earlier version left in Documents is kept
// as it was and not used.
TEST(TileCacheTest, TheProcessCacheLivesInTheCacheLocationNotInDocuments)
{
    QTemporaryDir home;
    const QByteArray savedHome = qgetenv("HOME");
    const char *xdg[] = {"XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"};
    QList<std::optional<QByteArray>> savedXdg;
    for (const char *name : xdg) {
        savedXdg.append(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        qunsetenv(name);
    }
    qputenv("HOME", home.path().toUtf8());
    MapboxTileCache::reset();

    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString cacheRoot = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    ASSERT_TRUE(documents.startsWith(home.path())) << documents.toStdString();
    ASSERT_TRUE(cacheRoot.startsWith(home.path())) << cacheRoot.toStdString();
    const QString oldFolder = QDir(documents).filePath(MapboxTileCache::folderName());
    ASSERT_TRUE(QDir().mkpath(oldFolder));
    QFile leftOver(QDir(oldFolder).filePath("old-tile"));
    ASSERT_TRUE(leftOver.open(QIODevice::WriteOnly));
    leftOver.write("old");
    leftOver.close();

    awaitTask(MapboxTileCache::initialize());
    EXPECT_TRUE(MapboxTileCache::isReady());
    EXPECT_TRUE(awaitTask(MapboxTileCache::instance().storeFresh(kUrl, QByteArray("tile"))));
    const QString folder = QDir(cacheRoot).filePath(MapboxTileCache::folderName());
    EXPECT_FALSE(filesIn(folder).isEmpty()) << "the tile is stored under " << folder.toStdString();
    EXPECT_EQ(filesIn(oldFolder), QStringList{"old-tile"}) << "the old folder is left as it was";
    EXPECT_EQ(QDir(documents).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{MapboxTileCache::folderName()});

    MapboxTileCache::reset();
    qputenv("HOME", savedHome);
    for (qsizetype i = 0; i < savedXdg.size(); ++i) {
        if (savedXdg[i]) {
            qputenv(xdg[i], *savedXdg[i]);
        }
    }
}

TEST(TileCacheTest, AWriteKilledHalfWayLeavesNoEntry)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("cache");
    TileCache::openOnDisk(folder, 1 << 24, 3600);

    // A child process stores a large tile under a file-size limit: the
    // kernel kills it (SIGXFSZ) in the middle of the write.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit limit{16 * 1024, 16 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        auto cache = TileCache::openOnDisk(folder, 1 << 24, 3600);
        cache->storeFresh(kUrl, QByteArray(256 * 1024, 'k'));
        _exit(0); // not reached when the write is killed
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child was not killed";
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    // Depending on the file system the half-written data sat in a named
    // temporary file or an unnamed one: either way no entry file.

    auto cache = TileCache::openOnDisk(folder, 1 << 24, 3600);
    EXPECT_FALSE(cache->lookup(kUrl));
    EXPECT_EQ(cache->entryCount(), 0);
    EXPECT_TRUE(filesIn(folder).isEmpty()) << "leftovers are removed on opening";
}

TEST(TileCacheTest, ADamagedEntryFileIsDroppedNotAnswered)
{
    QTemporaryDir dir;
    auto cache = TileCache::openOnDisk(dir.path(), 1 << 20, 3600);
    ASSERT_TRUE(cache->storeFresh(kUrl, QByteArray(500, 'p')));
    const QString name = filesIn(dir.path()).value(0);
    ASSERT_FALSE(name.isEmpty());
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(300));
    file.close();

    EXPECT_FALSE(cache->lookup(kUrl));
    EXPECT_EQ(cache->entryCount(), 0);
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());
}

TEST(TileCacheTest, OpeningFailsWhereNoFolderCanBeMade)
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    try {
        TileCache::openOnDisk(dir.filePath("file/cache"), 1 << 20, 3600);
        FAIL() << "no error";
    } catch (const TileCacheError &error) {
        EXPECT_TRUE(QString::fromStdString(error.what()).contains("impossibile creare la cartella"));
    }
}

} // namespace
