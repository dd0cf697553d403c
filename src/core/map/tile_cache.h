// The tile cache: tile bytes by URL, each with the time it turns stale,
// within a size limit kept by dropping the least recently used tiles.
//
// Entries are keyed by the URL without its "access_token" parameter, so the
// token never reaches the disk and a new token finds the tiles stored with
// the old one. On disk every entry is one file "<sha-256 of the key>.tile"
// (magic, stale-at time, key, bytes), written to a temporary file and renamed
// into place, so an interrupted write leaves no entry; opening the folder
// removes leftovers and unreadable files. Use counts survive a restart
// through the files' modification times.
//
// Synchronous and single-threaded: the program reaches it through
// AsyncTileCache, which runs every call on one worker thread.
#pragma once

#include "platform/clock.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <list>
#include <memory>
#include <optional>
#include <stdexcept>

struct CachedTile {
    QByteArray bytes;
    QDateTime staleAt;
    bool stale = false;
};

// A cache that cannot be opened; carries the stack where it was raised.
struct TileCacheError : std::runtime_error {
    explicit TileCacheError(const std::string &message);
    QString stack;
};

class TileCache {
public:
    // Opens the cache in `folder`, creating it with any missing parents.
    // Throws TileCacheError when the folder cannot be created or written.
    static std::unique_ptr<TileCache> openOnDisk(const QString &folder, qint64 maxBytes,
                                                 qint64 freshnessSeconds, Clock &clock = Clock::instance());
    // A cache that keeps its entries in memory only.
    static std::unique_ptr<TileCache> inMemory(qint64 maxBytes, qint64 freshnessSeconds,
                                               Clock &clock = Clock::instance());

    // The key of a tile URL: the URL without its "access_token" parameter.
    static QString keyFor(const QString &url);

    // The tile stored for the URL, fresh or stale; nothing when none is
    // stored or its file cannot be read. Counts as a use.
    std::optional<CachedTile> lookup(const QString &url);
    // Stores the tile, replacing any stored for the URL, then drops the least
    // recently used tiles until the cache is within its size. A tile larger
    // than the whole cache is not stored. Returns whether it was stored.
    bool store(const QString &url, const QByteArray &bytes, const QDateTime &staleAt);
    // Stores the tile as fresh for the cache's freshness from now.
    bool storeFresh(const QString &url, const QByteArray &bytes);

    bool onDisk() const { return !m_folder.isEmpty(); }
    QString folder() const { return m_folder; }
    qint64 maxBytes() const { return m_maxBytes; }
    qint64 freshnessSeconds() const { return m_freshnessSeconds; }
    qint64 totalBytes() const { return m_totalBytes; }
    int entryCount() const { return int(m_entries.size()); }

private:
    struct Entry {
        qint64 size = 0;
        // Memory cache only.
        QByteArray bytes;
        QDateTime staleAt;
        std::list<QString>::iterator use; // position in m_uses
    };

    TileCache(QString folder, qint64 maxBytes, qint64 freshnessSeconds, Clock &clock);
    void loadIndex();
    QString pathOf(const QString &name) const;
    void touch(Entry &entry);
    void remove(const QString &name);
    void evictToLimit();
    std::optional<CachedTile> readFile(const QString &name, const QString &key);

    QString m_folder;
    qint64 m_maxBytes;
    qint64 m_freshnessSeconds;
    Clock &m_clock;
    // By entry name (the key's digest); m_uses lists the names, most recently used last.
    QHash<QString, Entry> m_entries;
    std::list<QString> m_uses;
    qint64 m_totalBytes = 0;
};
