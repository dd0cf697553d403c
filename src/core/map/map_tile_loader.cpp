// Cache, network and decoding of one tile.
#include "core/map/map_tile_loader.h"

#include "core/map/mapbox_tile_cache.h"
#include "core/utils/delete_later.h"
#include "platform/clock.h"

#include <QBuffer>
#include <QDebug>
#include <QImageReader>
#include <QNetworkReply>
#include <QPointer>
#include <QtConcurrent>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>

#include <memory>

namespace {

// A tile is looked up in the cache first, and a fresh copy that decodes is returned without using
// the network. Otherwise it is fetched, decoded and stored only once it has proved to be an image;
// when that fails, a cached copy is the fallback and a null image the last resort. Decoding runs
// on the thread pool through a static function that touches no loader state, and the bytes are
// passed by value so that they outlive the suspensions.
QCoro::Task<QImage> decodeOffThread(QByteArray bytes)
{
    QFuture<QImage> decoded = QtConcurrent::run([bytes] { return MapTileLoader::decodeTile(bytes); });
    co_return co_await decoded;
}

} // namespace

MapTileLoader &MapTileLoader::instance()
{
    // Created on first use and never deleted, so it belongs to the thread that asks first and
    // outlasts the destruction of statics at exit.
    static MapTileLoader *loader = new MapTileLoader;
    return *loader;
}

MapTileLoader::MapTileLoader(QObject *parent) : QObject(parent) {}

QImage MapTileLoader::decodeTile(const QByteArray &bytes)
{
    if (bytes.isEmpty() || bytes.size() > maxTileBytes) {
        return {};
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The size comes from the header, before any pixels are decoded, so a small file that declares
    // a huge image is refused without allocating it. A format that can't tell its size is refused
    // too.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > maxTileSide || size.height() > maxTileSide) {
        return {};
    }
    QImage image;
    // The header is only a claim, so the decoded image is measured again.
    if (!reader.read(&image) || image.isNull() || image.width() > maxTileSide ||
        image.height() > maxTileSide) {
        return {};
    }
    return image;
}

QCoro::Task<QImage> MapTileLoader::load(int z, int x, int y)
{
    QCoro::Task<QImage> task = load(buildMapboxStreetsTileLayer(), z, x, y);
    co_return co_await std::move(task);
}

QCoro::Task<QImage> MapTileLoader::load(TileLayerOptions layer, int z, int x, int y)
{
    const QString url = layer.tileUrl(z, x, y);
    QCoro::Task<std::optional<CachedTile>> lookup = MapboxTileCache::instance().lookup(url);
    std::optional<CachedTile> cached = co_await std::move(lookup);
    if (cached && !cached->stale) {
        QCoro::Task<QImage> decoding = decodeOffThread(cached->bytes);
        QImage image = co_await std::move(decoding);
        // A fresh copy that doesn't decode falls through to the network, and a good download is
        // then stored under the same URL.
        if (!image.isNull()) {
            co_return image;
        }
    }

    QCoro::Task<std::optional<QByteArray>> fetching = fetch(url, layer.userAgent);
    const std::optional<QByteArray> fetched = co_await std::move(fetching);
    if (fetched) {
        QCoro::Task<QImage> decoding = decodeOffThread(*fetched);
        QImage image = co_await std::move(decoding);
        if (!image.isNull()) {
            QCoro::Task<bool> storing = MapboxTileCache::instance().storeFresh(url, *fetched);
            // The result is ignored: a tile that could not be stored is still shown.
            co_await std::move(storing);
            co_return image;
        }
        reportFailure(
            QStringLiteral("tessera %1/%2/%3: risposta che non è un'immagine valida").arg(z).arg(x).arg(y));
    }
    if (cached) {
        // Offline: the stale copy is better than an empty cell.
        QCoro::Task<QImage> decoding = decodeOffThread(cached->bytes);
        co_return co_await std::move(decoding);
    }
    co_return QImage();
}

QCoro::Task<std::optional<QByteArray>> MapTileLoader::fetch(QString url, QString userAgent)
{
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    request.setTransferTimeout(transferTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    const DeleteLaterPtr<QNetworkReply> reply(m_network.get(request));
    bool tooLarge = false;
    QNetworkReply *raw = reply.get();
    connect(raw, &QNetworkReply::downloadProgress, raw, [raw, &tooLarge](qint64 received, qint64 total) {
        // The total is -1 while the length is unknown, so the bytes received are checked as well.
        // The flag lives in the coroutine's frame, which stays suspended while these signals
        // arrive.
        if (received > maxTileBytes || total > maxTileBytes) {
            tooLarge = true;
            raw->abort();
        }
    });
    co_await reply.get();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Tested before the reply's error, because abort sets one too and the tile would be reported
    // as an ordinary failed download.
    if (tooLarge) {
        reportFailure(QStringLiteral("tessera più grande di %1 byte: %2").arg(maxTileBytes).arg(url));
        co_return std::nullopt;
    }
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        reportFailure(
            QStringLiteral("tessera non scaricata (HTTP %1): %2").arg(status).arg(reply->errorString()));
        co_return std::nullopt;
    }
    co_return reply->readAll();
}

// Logs at most one failure per interval and counts the rest; after three held back, the next line
// logged mentions 3 and the count starts again. A negative m_lastFailureLogMs means nothing has
// been logged yet.
void MapTileLoader::reportFailure(const QString &text)
{
    const qint64 now = Clock::instance().nowMs();
    if (m_lastFailureLogMs >= 0 && now - m_lastFailureLogMs < failureLogIntervalMs) {
        ++m_unreportedFailures;
        return;
    }
    const QString skipped =
        m_unreportedFailures > 0
            ? QStringLiteral(" (altri %1 errori non registrati)").arg(m_unreportedFailures)
            : QString();
    qWarning().noquote() << QStringLiteral("[MapTiles] ") + text + skipped;
    m_lastFailureLogMs = now;
    m_unreportedFailures = 0;
}
