// Tile cache calls moved onto the cache's worker thread.
#include "core/map/async_tile_cache.h"

#include <QtConcurrent>

#include <QCoro/QCoroFuture>

AsyncTileCache::AsyncTileCache(std::shared_ptr<TileCache> cache)
    : m_cache(std::move(cache)), m_onDisk(m_cache->onDisk()), m_folder(m_cache->folder()),
      m_maxBytes(m_cache->maxBytes()), m_freshnessSeconds(m_cache->freshnessSeconds())
{
    m_worker.setMaxThreadCount(1);
    m_worker.setExpiryTimeout(-1);
}

AsyncTileCache::~AsyncTileCache()
{
    m_worker.waitForDone();
}

QCoro::Task<std::optional<CachedTile>> AsyncTileCache::lookup(QString url)
{
    // The future is a named local: captures of a temporary inside a co_await
    // expression are destroyed twice by GCC 12.
    QFuture<std::optional<CachedTile>> done =
        QtConcurrent::run(&m_worker, [cache = m_cache, url] { return cache->lookup(url); });
    co_return co_await done;
}

QCoro::Task<bool> AsyncTileCache::store(QString url, QByteArray bytes, QDateTime staleAt)
{
    QFuture<bool> done = QtConcurrent::run(
        &m_worker, [cache = m_cache, url, bytes, staleAt] { return cache->store(url, bytes, staleAt); });
    co_return co_await done;
}

QCoro::Task<bool> AsyncTileCache::storeFresh(QString url, QByteArray bytes)
{
    QFuture<bool> done =
        QtConcurrent::run(&m_worker, [cache = m_cache, url, bytes] { return cache->storeFresh(url, bytes); });
    co_return co_await done;
}
