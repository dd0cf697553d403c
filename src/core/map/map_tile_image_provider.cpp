// Tile requests of QML handed to the loader on the UI thread.
#include "core/map/map_tile_image_provider.h"

#include "core/diagnostics/uncaught_errors.h"
#include "core/map/map_tile_loader.h"

#include <QCoreApplication>
#include <QMutex>
#include <QQmlEngine>
#include <QQuickTextureFactory>

#include <memory>

namespace {

// What the loader and the response share: the response may be gone (a tile
// scrolled away) before the loader is done.
struct Pending {
    QMutex mutex;
    QQuickImageResponse *response = nullptr;
    QImage image;
};

class TileResponse : public QQuickImageResponse {
public:
    explicit TileResponse(std::shared_ptr<Pending> pending) : m_pending(std::move(pending))
    {
        m_pending->response = this;
    }
    ~TileResponse() override
    {
        const QMutexLocker lock(&m_pending->mutex);
        m_pending->response = nullptr;
    }
    QQuickTextureFactory *textureFactory() const override
    {
        const QMutexLocker lock(&m_pending->mutex);
        return QQuickTextureFactory::textureFactoryForImage(m_pending->image);
    }

private:
    std::shared_ptr<Pending> m_pending;
};

// Tells the response it is done, from the response's own thread: its event
// loop runs the call only after the reader has connected to the signal, and
// drops it when the response is gone.
void finish(const std::shared_ptr<Pending> &pending, QImage image)
{
    const QMutexLocker lock(&pending->mutex);
    pending->image = std::move(image);
    if (QQuickImageResponse *response = pending->response) {
        QMetaObject::invokeMethod(
            response, [response] { emit response->finished(); }, Qt::QueuedConnection);
    }
}

QCoro::Task<> serve(std::shared_ptr<Pending> pending, int z, int x, int y)
{
    QCoro::Task<QImage> task = MapTileLoader::instance().load(z, x, y);
    QImage image = co_await std::move(task);
    finish(pending, std::move(image));
}

} // namespace

void MapTileImageProvider::installOn(QQmlEngine &engine)
{
    if (!engine.imageProvider(providerName())) {
        engine.addImageProvider(providerName(), new MapTileImageProvider);
    }
}

std::optional<MapTileImageProvider::TileId> MapTileImageProvider::parseId(const QString &id)
{
    const QStringList parts = id.split(QLatin1Char('/'));
    if (parts.size() != 3) {
        return std::nullopt;
    }
    int numbers[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const QString &part = parts[i];
        if (part.isEmpty() || part.size() > 10 || !std::all_of(part.begin(), part.end(), [](QChar c) {
                return c >= QLatin1Char('0') && c <= QLatin1Char('9');
            })) {
            return std::nullopt;
        }
        numbers[i] = part.toInt(&ok);
        if (!ok) {
            return std::nullopt;
        }
    }
    const int z = numbers[0];
    if (z > 30) {
        return std::nullopt;
    }
    const qint64 count = qint64(1) << z;
    if (numbers[1] >= count || numbers[2] >= count) {
        return std::nullopt;
    }
    return TileId{z, numbers[1], numbers[2]};
}

QQuickImageResponse *MapTileImageProvider::requestImageResponse(const QString &id, const QSize &)
{
    auto pending = std::make_shared<Pending>();
    auto *response = new TileResponse(pending);
    const std::optional<TileId> tile = parseId(id);
    if (!tile) {
        finish(pending, QImage());
        return response;
    }
    // The loader lives on the UI thread.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [pending, tile = *tile] { UncaughtErrors::runDetached(serve(pending, tile.z, tile.x, tile.y)); },
        Qt::QueuedConnection);
    return response;
}
