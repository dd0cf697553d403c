// The stand-in's tile path (devbackend::TileService) and geocoding path
// (devbackend::GeocodingService) on a loopback port of their own, for tests
// of the tile layer and the prefetch: generated 512-pixel PNGs for the right
// token, per-tile faults (a status, a delay, an HTML page with 200), the
// geocoding answer a test sets, the requests it saw and the most tile
// requests it served at once.
#pragma once

#include "core/map/mapbox_config.h"
#include "geocoding_service.h"
#include "support/test_http_server.h"
#include "tile_service.h"

#include <QHash>
#include <QString>

#include <mutex>

class FakeTileServer {
public:
    struct Fault {
        int status = 0;    // 0: the tile
        int delayMs = 0;   // before answering
        bool html = false; // an HTML page with 200
        QByteArray body;   // answered with 200 as image/png when set

        static Fault failing(int status);
        static Fault slow(int delayMs);
        static Fault portal();
        static Fault answering(QByteArray body);
    };

    explicit FakeTileServer(const QString &token);

    // Tile settings that point at this server with its token.
    MapboxSettings settings() const;
    QString host() const;

    // For every later request of the tile ("z/x/y").
    void setFault(const QString &tile, Fault fault);
    void clearFaults();
    // Answered with 200 as image/png to every tile without a fault (instead
    // of the generated picture, which takes a while to draw).
    void setDefaultTileBody(QByteArray body);
    // Requests that reached the tile ("z/x/y").
    int requestsFor(const QString &tile) const;
    // Requests of the tile path, and the most of them open at one time.
    int tileRequestCount() const;
    int maxConcurrentTileRequests() const;
    void clearRequests();

    devbackend::GeocodingService &geocoding() { return m_geocoding; }
    QList<RecordedRequest> requests() const { return m_http.requests(); }

private:
    devbackend::TileService m_tiles;
    devbackend::GeocodingService m_geocoding;
    TestHttpServer m_http;
    QString m_token;
    mutable std::mutex m_mutex;
    QHash<QString, Fault> m_faults;
    QByteArray m_defaultBody;
    int m_tileRequests = 0;
    int m_openTileRequests = 0;
    int m_maxOpenTileRequests = 0;
};
