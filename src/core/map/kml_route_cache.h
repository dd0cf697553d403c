// Planned routes of KML text, decoded off the UI thread and once per
// content: the process keeps the points of the routes it decoded last,
// keyed by a SHA-256 of the text, so that a campaign row that changes in
// anything but its route (an approval, a note, a sync pull), a page opened
// again or a second view of the same route costs no parse. Hashing, parsing
// and building the map's route value all run on the cache's own worker; the
// UI thread only waits. Not for the route's gzip form (kml_gzip_codec).
#pragma once

#include "core/map/map_route.h"
#include "shared/models/geo_point.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QString>
#include <QThreadPool>

#include <QCoro/QCoroTask>

struct KmlRoute {
    // The SHA-256 of the text; empty for a text without content.
    QByteArray contentKey;
    QList<GeoPoint> points;
    // The points as the maps take them, shared by every copy.
    MapRoute mapRoute;
};

class KmlRouteCache {
public:
    // Entries stay while their points together stay under this; the newest
    // always stays.
    static constexpr qsizetype maxCachedPoints = 4'000'000;

    static KmlRouteCache &instance();

    // The route of the text (parseKmlCoordinates). An empty text gives the
    // empty route at once.
    QCoro::Task<KmlRoute> route(QString kml);

    // How many texts were parsed since the start (the cache's hits are not).
    int parseCount() const { return m_parses; }
    // Forgets every entry (tests).
    void clear() { m_entries.clear(); }

private:
    KmlRouteCache();

    struct Decoded {
        QList<GeoPoint> points;
        MapRoute mapRoute;
    };
    struct Entry {
        QByteArray key;
        QFuture<Decoded> decoded;
    };
    void trim();

    QThreadPool m_worker;
    // Newest first.
    QList<Entry> m_entries;
    int m_parses = 0;
};
