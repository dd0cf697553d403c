// Opening the process-wide tile cache at start-up.
#include "core/map/mapbox_tile_cache.h"

#include "core/diagnostics/uncaught_errors.h"

#include <QDebug>
#include <QDir>
#include <QStandardPaths>
#include <QtConcurrent>

#include <QCoro/QCoroFuture>

#include <variant>

namespace {

// Opens the disk cache on a pool thread and publishes it to the UI thread, which alone touches the
// shared pointer and this flag. The opening returns either a cache or a failure text with its
// stack, so no standard exception crosses the thread boundary. The flag tells a disk cache from
// the memory cache that is made on demand when nothing was opened.
bool g_ready = false;

std::unique_ptr<AsyncTileCache> &current()
{
    static std::unique_ptr<AsyncTileCache> cache;
    return cache;
}

struct OpenFailure {
    QString message;
    QString stack;
};

using OpenResult = std::variant<std::shared_ptr<TileCache>, OpenFailure>;

OpenResult open(const QString &parentDir)
{
    try {
        if (parentDir.isEmpty()) {
            // Thrown inside the try so that it is reported like any other failure. An empty parent
            // would otherwise give a relative path, placing the cache in the working directory.
            throw TileCacheError("nessuna cartella per la cache");
        }
        const QString folder = QDir(parentDir).filePath(MapboxTileCache::folderName());
        return std::shared_ptr<TileCache>(
            TileCache::openOnDisk(folder, MapboxTileCache::maxBytes, MapboxTileCache::freshnessSeconds));
    } catch (const TileCacheError &error) {
        // This handler comes first because the error carries its own stack; the general one below
        // can only record the stack at the point of catching.
        return OpenFailure{QString::fromStdString(error.what()), error.stack};
    } catch (const std::exception &error) {
        return OpenFailure{QString::fromStdString(error.what()), UncaughtErrors::currentStackTrace()};
    }
}

} // namespace

QCoro::Task<> MapboxTileCache::initialize()
{
    QCoro::Task<> task = initialize(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
    co_await std::move(task);
}

QCoro::Task<> MapboxTileCache::initialize(QString parentDir)
{
    // Reading the folder of a large cache takes a while: off the UI thread.
    QFuture<OpenResult> opened = QtConcurrent::run([parentDir] { return open(parentDir); });
    // The coroutine resumes on the thread that awaits, so the assignments below need no lock.
    OpenResult result = co_await opened;
    if (auto *failure = std::get_if<OpenFailure>(&result)) {
        qWarning().noquote() << QStringLiteral(
                                    "[MapboxTileCache] Inizializzazione fallita, si userà la cache di "
                                    "default: %1\n%2")
                                    .arg(failure->message, failure->stack);
        co_return;
    }
    // Destroys any memory cache made earlier, and references to it with it: initialize() has to
    // finish before anyone keeps the result of instance().
    current() = std::make_unique<AsyncTileCache>(std::get<std::shared_ptr<TileCache>>(result));
    g_ready = true;
}

bool MapboxTileCache::isReady()
{
    return g_ready;
}

AsyncTileCache &MapboxTileCache::instance()
{
    std::unique_ptr<AsyncTileCache> &cache = current();
    // Making the memory cache leaves isReady() false, so the prefetcher, which asks that first,
    // does not fill it.
    if (!cache) {
        cache = std::make_unique<AsyncTileCache>(TileCache::inMemory(fallbackMaxBytes, freshnessSeconds));
    }
    return *cache;
}

void MapboxTileCache::reset()
{
    current().reset();
    g_ready = false;
}
