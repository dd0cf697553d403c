// The one tile cache of the process. The start-up preparation calls
// initialize() once, after the backend client, to open the cache in
// "map_tile_cache" under the application's cache location (500 MiB, tiles
// fresh for 90 days); a folder of that name an earlier version left in the
// user's documents is not used. A failure is printed with its stack trace (the
// print hooks copy it into the diagnostic log) and never reaches the caller;
// isReady() then stays false and the map views use a memory cache.
#pragma once

#include "core/map/async_tile_cache.h"

#include <QCoro/QCoroTask>

class MapboxTileCache {
public:
    static constexpr qint64 maxBytes = 524'288'000;
    static constexpr qint64 freshnessSeconds = 7'776'000;
    // The cache made when initialize() made none: in memory, 64 MiB, the same freshness.
    static constexpr qint64 fallbackMaxBytes = 64LL * 1024 * 1024;
    static QString folderName() { return QStringLiteral("map_tile_cache"); }

    // Opens the cache under the application's cache location. Never fails.
    static QCoro::Task<> initialize();
    // The same with the parent folder given.
    static QCoro::Task<> initialize(QString parentDir);
    // True once initialize() opened the cache on disk.
    static bool isReady();
    // The cache the map views use: the one initialize() opened, else a memory
    // cache made on first use. UI thread only.
    static AsyncTileCache &instance();
    // Forgets the process's cache and readiness (tests).
    static void reset();
};
