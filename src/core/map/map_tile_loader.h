// Gets the image of one tile of the street layer: from the process's tile
// cache while it is fresh, else from the tile service (then stored), else the
// stale copy; a null image when there is none. Runs on the UI thread; disk
// work runs on the cache's worker and decoding on the thread pool.
//
// Only an answer of status 200 with at most 1 MiB that decodes as an image of
// at most 1,024 pixels a side is shown and stored: a captive portal's HTML
// page never replaces a tile. Failures reach the log at most once a minute
// (with the count of those not written).
#pragma once

#include "core/map/tile_layer.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <QObject>

#include <QCoro/QCoroTask>

#include <optional>

class MapTileLoader : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 maxTileBytes = 1024 * 1024;
    static constexpr int maxTileSide = 1024;
    static constexpr int transferTimeoutMs = 30'000;
    static constexpr qint64 failureLogIntervalMs = 60'000;

    // The loader of the process, made on first use on the UI thread.
    static MapTileLoader &instance();

    explicit MapTileLoader(QObject *parent = nullptr);

    // The tile z/x/y of the street layer (buildMapboxStreetsTileLayer).
    QCoro::Task<QImage> load(int z, int x, int y);
    QCoro::Task<QImage> load(TileLayerOptions layer, int z, int x, int y);

    // The image the bytes hold when they are within the limits above; a
    // null image otherwise.
    static QImage decodeTile(const QByteArray &bytes);

private:
    QCoro::Task<std::optional<QByteArray>> fetch(QString url, QString userAgent);
    void reportFailure(const QString &text);

    QNetworkAccessManager m_network;
    qint64 m_lastFailureLogMs = -1;
    int m_unreportedFailures = 0;
};
