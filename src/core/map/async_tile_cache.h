// The tile cache as the program uses it: every lookup and store runs on one
// worker thread of its own, in the order asked, and is awaited, so no disk
// work happens on the UI thread.
#pragma once

#include "core/map/tile_cache.h"

#include <QThreadPool>

#include <QCoro/QCoroTask>

#include <memory>

class AsyncTileCache {
public:
    explicit AsyncTileCache(std::shared_ptr<TileCache> cache);
    // Waits for the work already asked.
    ~AsyncTileCache();

    QCoro::Task<std::optional<CachedTile>> lookup(QString url);
    QCoro::Task<bool> store(QString url, QByteArray bytes, QDateTime staleAt);
    // Stored as fresh for the cache's freshness from now.
    QCoro::Task<bool> storeFresh(QString url, QByteArray bytes);

    bool onDisk() const { return m_onDisk; }
    QString folder() const { return m_folder; }
    qint64 maxBytes() const { return m_maxBytes; }
    qint64 freshnessSeconds() const { return m_freshnessSeconds; }

private:
    std::shared_ptr<TileCache> m_cache;
    const bool m_onDisk;
    const QString m_folder;
    const qint64 m_maxBytes;
    const qint64 m_freshnessSeconds;
    QThreadPool m_worker;
};
