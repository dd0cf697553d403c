// The tile prefetch around a position.
#include "core/map/mapbox_tile_prefetcher.h"

#include "core/diagnostics/debug_log.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/map/map_tile_loader.h"
#include "core/map/mapbox_config.h"
#include "core/map/mapbox_geocoding.h"
#include "core/map/mapbox_tile_cache.h"
#include "core/utils/delete_later.h"
#include "platform/clock.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtConcurrent>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>

#include <exception>
#include <memory>

// Fills the disk cache with the street tiles around a position, guarded per key by the two tables
// below. A run goes from geocoded box, through shrinking and enumeration, to a queue that a fixed
// set of workers empties. A worker looks each tile up, downloads it if needed, checks that it
// decodes and stores it. The tables and the queue have no locks because they are used on the UI
// thread only; just the decoding goes to the thread pool. A failed tile costs only itself, while a
// failure of the run is logged once at its end.
QSet<QString> MapboxTilePrefetcher::_inFlight;
QHash<QString, QDateTime> MapboxTilePrefetcher::_lastAttempt;

namespace {

QNetworkAccessManager &network()
{
    static QNetworkAccessManager *manager = new QNetworkAccessManager;
    return *manager;
}

QString prefix(const QString &key)
{
    return QStringLiteral("[MapboxTilePrefetcher] \"") + key + QLatin1Char('"');
}

// The tile's bytes when the service answered 200 with at most the tile
// loader's size; none otherwise.
QCoro::Task<std::optional<QByteArray>> fetchTile(QString url)
{
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(MapboxTilePrefetcher::tileTimeoutMs);
    const DeleteLaterPtr<QNetworkReply> reply(network().get(request));
    QNetworkReply *raw = reply.get();
    // Both numbers are checked since the total is -1 when the service announces no length; then
    // only the received count can stop the download. Exactly 1,048,576 bytes still pass. The abort
    // leaves an error on the reply, which the test after the wait turns into no bytes.
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [raw](qint64 received, qint64 total) {
        if (received > MapTileLoader::maxTileBytes || total > MapTileLoader::maxTileBytes) {
            raw->abort();
        }
    });
    co_await raw;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        co_return std::nullopt;
    }
    co_return reply->readAll();
}

// The tiles of one run and the index of the next one to take. The workers share it through a
// shared pointer, so it lives as long as the last of them.
struct SharedQueue {
    std::vector<TileKey> tiles;
    std::size_t next = 0;
};

// The cache is only borrowed: it must outlive the run, as the pointer is used again after every
// wait.
QCoro::Task<> downloadWorker(std::shared_ptr<SharedQueue> queue, AsyncTileCache *cache)
{
    while (queue->next < queue->tiles.size()) {
        const TileKey tile = queue->tiles[queue->next];
        // The index moves on before the first wait. Otherwise another worker could run in between
        // and take the same tile.
        ++queue->next;
        QCoro::Task<> one = MapboxTilePrefetcher::_downloadOne(tile.zoom, tile.x, tile.y, *cache);
        co_await std::move(one);
    }
}

} // namespace

std::optional<QDateTime> MapboxTilePrefetcher::lastAttempt(const QString &key)
{
    const auto found = _lastAttempt.constFind(key);
    return found == _lastAttempt.constEnd() ? std::nullopt : std::optional<QDateTime>(*found);
}

void MapboxTilePrefetcher::reset()
{
    _inFlight.clear();
    _lastAttempt.clear();
}

GeoBounds MapboxTilePrefetcher::_shrinkToFitBudget(GeoBounds bounds, GeoPoint point)
{
    // Past the Part's eight iterations the shrinking goes on: a large place
    // would still give thousands of tiles over the budget, and a world-sized
    // answer hundreds of millions. The box bottoms out at the smallest span
    // (under a hundred tiles), so the loop ends.
    while (estimateTileCount(bounds) > tileBudget) {
        // Each round keeps 0.7 of both sides, thus 0.49 of the area: a height of 0.06 degrees has
        // a half of 0.03, becomes 0.021, and the new box is 0.042 high. A box that fits from the
        // start skips the loop and is not re-centred on the point.
        const double halfHeight = (bounds.maxLat - bounds.minLat) / 2 * shrinkFactor;
        const double halfWidth = (bounds.maxLng - bounds.minLng) / 2 * shrinkFactor;
        bounds = GeoBounds::of({{point.latitude - halfHeight, point.longitude - halfWidth},
                                {point.latitude + halfHeight, point.longitude + halfWidth}});
    }
    return bounds;
}

QCoro::Task<> MapboxTilePrefetcher::_downloadAll(std::vector<TileKey> tiles, AsyncTileCache &cache)
{
    auto queue = std::make_shared<SharedQueue>();
    queue->tiles = std::move(tiles);
    // Tasks start at once; each takes the next tile when its previous one ended.
    std::vector<QCoro::Task<>> workers;
    workers.reserve(downloadWorkers);
    for (int i = 0; i < downloadWorkers; ++i) {
        // With fewer tiles than workers, the surplus ones find the queue used up and end at once.
        workers.push_back(downloadWorker(queue, &cache));
    }
    // The order of waiting does not matter, since all workers are already running; the loop ends
    // when the slowest one has.
    for (QCoro::Task<> &worker : workers) {
        co_await std::move(worker);
    }
}

QCoro::Task<> MapboxTilePrefetcher::_downloadOne(int zoom, int x, int y, AsyncTileCache &cache)
{
    try {
        // The same URL serves as cache key for the lookup and the store and as the address to
        // fetch. It is built per tile, so settings replaced during a run apply from the next tile
        // on.
        const QString url = MapboxConfig::tileUrl(zoom, x, y);
        QCoro::Task<std::optional<CachedTile>> lookup = cache.lookup(url);
        const std::optional<CachedTile> cached = co_await std::move(lookup);
        // A stale tile is downloaded again. If that fails, nothing is stored and the old copy is
        // left as it was.
        if (cached && !cached->stale) {
            co_return;
        }
        QCoro::Task<std::optional<QByteArray>> fetching = fetchTile(url);
        const std::optional<QByteArray> bytes = co_await std::move(fetching);
        if (!bytes) {
            co_return;
        }
        // What the map would not show is not stored (an HTML page, an
        // oversized image); decoding runs off the UI thread.
        QFuture<bool> checked =
            QtConcurrent::run([data = *bytes] { return !MapTileLoader::decodeTile(data).isNull(); });
        const bool isTile = co_await checked;
        if (!isTile) {
            co_return;
        }
        const QDateTime staleAt = Clock::instance().now().toUTC().addSecs(storedStalenessSeconds);
        QCoro::Task<bool> storing = cache.store(url, *bytes, staleAt);
        // The outcome is not looked at: a tile that could not be stored is simply absent for the
        // next lookup.
        co_await std::move(storing);
    } catch (const std::exception &) {
        // A failed tile is skipped; the worker goes on with the next one.
    }
}

QCoro::Task<> MapboxTilePrefetcher::prefetchIfNeeded(GeoPoint point, QString key)
{
    // Must come before instance(), which would otherwise create the memory cache just to answer
    // this call.
    if (!MapboxTileCache::isReady()) {
        co_return;
    }
    AsyncTileCache &cache = MapboxTileCache::instance();
    if (_inFlight.contains(key)) {
        co_return;
    }
    const QDateTime now = Clock::instance().now();
    const auto last = _lastAttempt.constFind(key);
    // The gap counts from the start of the last attempt, failed ones included: after a start at
    // 10:00:00 the key is refused at 10:00:44 and accepted at 10:00:45.
    if (last != _lastAttempt.constEnd() && last->msecsTo(now) < retryGapMs) {
        co_return;
    }
    // Both entries are made before the first wait, so a second call with the same key that arrives
    // during the geocoding is turned away.
    _inFlight.insert(key);
    _lastAttempt.insert(key, now);

    // The handlers only record the failure, so that logging and the removal of the key happen in
    // one place after them.
    std::exception_ptr failure;
    QString failureText;
    try {
        QCoro::Task<std::optional<GeoBounds>> geocoding =
            MapboxGeocoding::reversePlaceBounds(point.latitude, point.longitude);
        const std::optional<GeoBounds> box = co_await std::move(geocoding);
        if (box) {
            std::vector<TileKey> tiles;
            for (const TileKey &tile : enumerateTiles(_shrinkToFitBudget(*box, point))) {
                tiles.push_back(tile);
            }
            // The count is read here because the list is moved into the download just below.
            qInfo().noquote() << prefix(key) +
                                     QStringLiteral(": pre-download di %1 tile\u2026").arg(tiles.size());
            QCoro::Task<> downloading = _downloadAll(std::move(tiles), cache);
            co_await std::move(downloading);
            qInfo().noquote() << prefix(key) + QStringLiteral(": pre-download completato.");
        }
    } catch (const std::exception &error) {
        failure = std::current_exception();
        failureText = QString::fromStdString(error.what());
    } catch (...) {
        failure = std::current_exception();
        failureText = QStringLiteral("errore sconosciuto");
    }
    if (failure) {
        // The error may quote a request URL: the token never reaches the line.
        qWarning().noquote() << QStringLiteral("[MapboxTilePrefetcher] Pre-download fallito per \"") + key +
                                    QStringLiteral("\": ") + DebugLog::redact(failureText) +
                                    QLatin1Char('\n') + UncaughtErrors::currentStackTrace();
    }
    // Reached after success, after an answer without a box and after a failure alike. A key left
    // in the set would be refused until reset().
    _inFlight.remove(key);
}
