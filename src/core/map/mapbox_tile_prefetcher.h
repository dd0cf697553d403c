// Downloads, in the background, the street tiles of the place around a
// position (the geocoding service's "place": a town or village) at zooms 14
// to 19 into the process's tile cache, so that the map views later find them
// there. The tracker starts one when recording starts ("adulticide-<id>"),
// the larvicide screen at each recorded point ("larvicide-<id>"); neither
// waits for it.
//
// Bounded: at most 4,000 tiles (the place's box shrinks towards the position
// until its estimate fits), one attempt per key every 45 s, one run per key
// at a time, six requests at once, fresh tiles not asked again. Only an
// answer the tile loader would show (status 200, a sane image) is stored.
// Everything runs on the UI thread; the cache does its disk work on its own
// worker.
#pragma once

#include "core/map/async_tile_cache.h"
#include "core/map/geo_bounds.h"
#include "core/map/tile_enumeration.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

class MapboxTilePrefetcher {
public:
    static constexpr qint64 tileBudget = 4000;
    static constexpr double shrinkFactor = 0.7;
    // The Part's iterations; the shrinking goes on past them until the budget holds.
    static constexpr int shrinkIterations = 8;
    static constexpr qint64 retryGapMs = 45'000;
    static constexpr int downloadWorkers = 6;
    static constexpr int tileTimeoutMs = 8000;
    static constexpr qint64 storedStalenessSeconds = 7'776'000;

    // Prefetches around the point unless the cache is not ready, the key is
    // running or was tried less than 45 s ago. Never fails towards the caller.
    static QCoro::Task<> prefetchIfNeeded(GeoPoint point, QString key);

    // The box scaled by 0.7 and re-centred on the point until its estimate
    // is at most tileBudget.
    static GeoBounds _shrinkToFitBudget(GeoBounds bounds, GeoPoint point);
    // Every tile through six workers sharing one next index.
    static QCoro::Task<> _downloadAll(std::vector<TileKey> tiles, AsyncTileCache &cache);
    // One tile unless the cache holds it fresh; errors are ignored.
    static QCoro::Task<> _downloadOne(int zoom, int x, int y, AsyncTileCache &cache);

    // State for tests: whether a key runs, when it was last tried; reset()
    // forgets both.
    static bool isInFlight(const QString &key) { return _inFlight.contains(key); }
    static std::optional<QDateTime> lastAttempt(const QString &key);
    static void reset();

private:
    // Keys whose prefetch is running.
    static QSet<QString> _inFlight;
    // Key -> start of its last attempt (on the program's Clock); never removed.
    static QHash<QString, QDateTime> _lastAttempt;
};
