// What the map benchmarks share: a block of 200 tiles stored in the
// process's tile cache (nothing listens at the tile host, so every tile comes
// from the cache), a camera path that sweeps the block, the frame time of a
// map view along that path, and the floor: drawing the same tile images at
// the same places with QPainter into an image.
#pragma once

#include "core/map/map_controller.h"
#include "core/map/mapbox_config.h"
#include "core/map/mapbox_tile_cache.h"
#include "support/await_task.h"
#include "tile_service.h"

#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace map_benchmark {

inline constexpr int kZoom = 15;
inline constexpr int kFirstColumn = 17410;
inline constexpr int kFirstRow = 11700;
inline constexpr int kColumns = 20;
inline constexpr int kRows = 10; // 200 tiles
inline const QSize kView(1280, 800);

// A camera path that sweeps the block of tiles back and forth, one step a frame.
inline std::vector<QPointF> panPath(int frames)
{
    const double left = (kFirstColumn + 2.5) * 256;
    const double right = (kFirstColumn + kColumns - 2.5) * 256;
    const double top = (kFirstRow + 1.6) * 256;
    const double bottom = (kFirstRow + kRows - 1.6) * 256;
    std::vector<QPointF> path;
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / frames;
        const double x = left + (right - left) * (0.5 - 0.5 * std::cos(t * 4 * M_PI));
        const double y = top + (bottom - top) * t;
        path.emplace_back(x, y);
    }
    return path;
}

inline QString tileUrl(int x, int y)
{
    return MapboxConfig::tileUrl(kZoom, x, y);
}

inline double viewFrameMs(QQuickView &view, MapController &controller, const std::vector<QPointF> &path)
{
    QSignalSpy swapped(&view, &QQuickWindow::frameSwapped);
    QElapsedTimer timer;
    timer.start();
    for (const QPointF &world : path) {
        controller.moveTo(MapCamera::unproject(world, kZoom), kZoom);
        view.update();
        swapped.wait(1000);
    }
    return double(timer.nsecsElapsed()) / 1e6 / double(path.size());
}

inline double painterFrameMs(const QHash<QPoint, QImage> &images, const std::vector<QPointF> &path)
{
    QImage frame(kView, QImage::Format_ARGB32_Premultiplied);
    QElapsedTimer timer;
    timer.start();
    for (const QPointF &centre : path) {
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        frame.fill(Qt::lightGray);
        const QPointF topLeft = centre - QPointF(kView.width() / 2.0, kView.height() / 2.0);
        for (int x = int(topLeft.x() / 256); x <= int((topLeft.x() + kView.width()) / 256); ++x) {
            for (int y = int(topLeft.y() / 256); y <= int((topLeft.y() + kView.height()) / 256); ++y) {
                const QImage image = images.value(QPoint(x, y));
                if (!image.isNull()) {
                    painter.drawImage(QRectF(x * 256 - topLeft.x(), y * 256 - topLeft.y(), 256, 256), image);
                }
            }
        }
    }
    return double(timer.nsecsElapsed()) / 1e6 / double(path.size());
}

// Opens a tile cache in `documents` holding the block's tiles; gives their
// images for the floor.
inline QHash<QPoint, QImage> storeTileBlock(const QTemporaryDir &documents)
{
    // Nothing listens at the tile host: every tile must come from the cache.
    MapboxSettings settings = MapboxConfig::settings();
    settings.tileHost = QStringLiteral("http://127.0.0.1:9");
    MapboxConfig::use(settings);
    MapboxTileCache::reset();
    awaitTask(MapboxTileCache::initialize(documents.path()));
    EXPECT_TRUE(MapboxTileCache::isReady());

    QHash<QPoint, QImage> images;
    for (int x = kFirstColumn; x < kFirstColumn + kColumns; ++x) {
        for (int y = kFirstRow; y < kFirstRow + kRows; ++y) {
            const std::string png = devbackend::TileService::renderPng({kZoom, x, y});
            const QByteArray bytes = QByteArray::fromStdString(png);
            EXPECT_TRUE(awaitTask(MapboxTileCache::instance().storeFresh(tileUrl(x, y), bytes)));
            images.insert(QPoint(x, y), QImage::fromData(bytes, "PNG"));
        }
    }

    return images;
}

} // namespace map_benchmark
