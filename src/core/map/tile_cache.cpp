// Disk and memory storage of the tile cache.
#include "core/map/tile_cache.h"

#include "core/diagnostics/uncaught_errors.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>
#include <QUrlQuery>
#include <QtEndian>

#include <algorithm>
#include <vector>

namespace {

// Stores tiles either as files or in memory behind one index. A URL becomes a key, the key's
// digest names the entry, and m_entries, m_uses and m_totalBytes must change together for each
// entry added or removed. On disk the index holds sizes and use order only, and the bytes are read
// and checked at lookup. Opening loads the index first and then evicts, since eviction works on
// the index.
const QByteArray kMagic = QByteArrayLiteral("VTC1");
const QString kSuffix = QStringLiteral(".tile");
constexpr qsizetype kHeaderBytes = 4 + 8 + 4; // magic, stale-at, key length

// The digest gives 64 lower-case hex characters whatever the length or characters of the URL, so
// it can serve as a file name.
QString entryName(const QString &key)
{
    return QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Must match what entryName and kSuffix produce: loadIndex deletes every file this refuses, so
// changing one without the other would empty the cache at the next opening.
bool isEntryFileName(const QString &fileName)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^[0-9a-f]{64}\.tile$)"));
    return pattern.match(fileName).hasMatch();
}

// Layout: magic at 0, stale-at at 4, key length at 12, key at 16, then a 4-byte length and the
// tile bytes. A 40-byte key with 1000 tile bytes makes 16 + 40 + 4 + 1000 = 1060 bytes. Numbers
// are big-endian on every machine, and decode relies on these offsets.
QByteArray encode(const QString &key, const QByteArray &bytes, const QDateTime &staleAt)
{
    const QByteArray keyBytes = key.toUtf8();
    QByteArray out;
    out.reserve(kHeaderBytes + keyBytes.size() + 4 + bytes.size());
    out.append(kMagic);
    char number[8];
    qToBigEndian<qint64>(staleAt.toMSecsSinceEpoch(), number);
    out.append(number, 8);
    qToBigEndian<quint32>(quint32(keyBytes.size()), number);
    out.append(number, 4);
    out.append(keyBytes);
    qToBigEndian<quint32>(quint32(bytes.size()), number);
    out.append(number, 4);
    out.append(bytes);
    return out;
}

// The entry in a file's contents, when they are whole and belong to the key.
std::optional<CachedTile> decode(const QByteArray &contents, const QString &key)
{
    // The size test comes first because the reads at offsets 4 and 12 need the full 16 header
    // bytes.
    if (contents.size() < kHeaderBytes || !contents.startsWith(kMagic)) {
        return std::nullopt;
    }
    const char *data = contents.constData();
    const qint64 staleAtMs = qFromBigEndian<qint64>(data + 4);
    // Widened to 64 bits so that the sums below cannot overflow, even with the largest length a
    // damaged file can state.
    const qint64 keyLength = qFromBigEndian<quint32>(data + 12);
    if (contents.size() < kHeaderBytes + keyLength + 4) {
        return std::nullopt;
    }
    // The file name is only a digest, so the full key stored inside decides whether the entry
    // belongs to this URL.
    if (QString::fromUtf8(contents.mid(kHeaderBytes, keyLength)) != key) {
        return std::nullopt;
    }
    const qint64 bytesLength = qFromBigEndian<quint32>(data + kHeaderBytes + keyLength);
    const qint64 bytesStart = kHeaderBytes + keyLength + 4;
    // The size must match exactly: a truncated file and one with extra bytes at the end are both
    // refused.
    if (contents.size() != bytesStart + bytesLength) {
        return std::nullopt;
    }
    return CachedTile{contents.mid(bytesStart), QDateTime::fromMSecsSinceEpoch(staleAtMs), false};
}

} // namespace

TileCacheError::TileCacheError(const std::string &message)
    : std::runtime_error(message), stack(UncaughtErrors::currentStackTrace())
{
}

// The clock is kept by reference and must outlive the cache.
TileCache::TileCache(QString folder, qint64 maxBytes, qint64 freshnessSeconds, Clock &clock)
    : m_folder(std::move(folder)), m_maxBytes(maxBytes), m_freshnessSeconds(freshnessSeconds), m_clock(clock)
{
}

std::unique_ptr<TileCache> TileCache::openOnDisk(const QString &folder, qint64 maxBytes,
                                                 qint64 freshnessSeconds, Clock &clock)
{
    // An empty folder is how onDisk() recognises a memory cache, so it cannot be accepted here.
    if (folder.isEmpty()) {
        throw TileCacheError("nessuna cartella per la cache delle tessere");
    }
    const QString absolute = QFileInfo(folder).absoluteFilePath();
    if (!QDir().mkpath(absolute) || !QFileInfo(absolute).isDir()) {
        throw TileCacheError(QStringLiteral("impossibile creare la cartella %1").arg(absolute).toStdString());
    }
    // A folder that exists but refuses files fails here, not at the first tile.
    QSaveFile probe(QDir(absolute).filePath(QStringLiteral("probe.tmp")));
    // commit() is part of the test because store() also depends on the final rename.
    if (!probe.open(QIODevice::WriteOnly) || probe.write("ok") != 2 || !probe.commit()) {
        throw TileCacheError(QStringLiteral("impossibile scrivere nella cartella %1: %2")
                                 .arg(absolute, probe.errorString())
                                 .toStdString());
    }
    QFile::remove(QDir(absolute).filePath(QStringLiteral("probe.tmp")));

    std::unique_ptr<TileCache> cache(new TileCache(absolute, maxBytes, freshnessSeconds, clock));
    cache->loadIndex();
    // The folder may hold more than the limit, for example when maxBytes is smaller than at the
    // last run.
    cache->evictToLimit();
    return cache;
}

std::unique_ptr<TileCache> TileCache::inMemory(qint64 maxBytes, qint64 freshnessSeconds, Clock &clock)
{
    return std::unique_ptr<TileCache>(new TileCache(QString(), maxBytes, freshnessSeconds, clock));
}

// "5.png?v=2&access_token=T" becomes "5.png?v=2". A URL that is invalid or has no token is
// returned unchanged.
QString TileCache::keyFor(const QString &url)
{
    QUrl parsed(url);
    if (!parsed.isValid() || !parsed.hasQuery()) {
        return url;
    }
    QUrlQuery query(parsed);
    if (!query.hasQueryItem(QStringLiteral("access_token"))) {
        return url;
    }
    query.removeAllQueryItems(QStringLiteral("access_token"));
    if (query.isEmpty()) {
        // A null query also removes the "?", so a URL whose only parameter was the token gets the
        // same form as one without a query.
        parsed.setQuery(QString());
    } else {
        parsed.setQuery(query);
    }
    return parsed.toString(QUrl::FullyEncoded);
}

void TileCache::loadIndex()
{
    struct Found {
        QString name;
        qint64 size;
        QDateTime used;
    };
    std::vector<Found> found;
    const QDir dir(m_folder);
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (!isEntryFileName(info.fileName()) || info.size() < kHeaderBytes) {
            // Temporary files of interrupted writes and anything else.
            QFile::remove(info.absoluteFilePath());
            continue;
        }
        found.push_back({info.fileName().chopped(kSuffix.size()), info.size(), info.lastModified()});
    }
    // Oldest first, so that appending in this order leaves the least recently used name at the
    // front of m_uses, where eviction starts.
    std::sort(found.begin(), found.end(), [](const Found &a, const Found &b) { return a.used < b.used; });
    for (const Found &file : found) {
        Entry entry;
        entry.size = file.size;
        entry.use = m_uses.insert(m_uses.end(), file.name);
        m_entries.insert(file.name, entry);
        m_totalBytes += file.size;
    }
}

QString TileCache::pathOf(const QString &name) const
{
    return m_folder + QLatin1Char('/') + name + kSuffix;
}

void TileCache::touch(Entry &entry)
{
    // splice moves the node without copying it, so the iterator held in entry.use stays valid.
    m_uses.splice(m_uses.end(), m_uses, entry.use);
}

void TileCache::remove(const QString &name)
{
    const auto found = m_entries.find(name);
    if (found == m_entries.end()) {
        return;
    }
    // Size and list position are read through found, so they must be used before the hash entry is
    // erased.
    m_totalBytes -= found->size;
    m_uses.erase(found->use);
    m_entries.erase(found);
    if (onDisk()) {
        QFile::remove(pathOf(name));
    }
}

void TileCache::evictToLimit()
{
    // A total equal to the limit is kept. With a limit of 100 and three entries of 40, dropping
    // the oldest brings 120 to 80 and the loop stops.
    while (m_totalBytes > m_maxBytes && !m_uses.empty()) {
        // A copy: remove() erases the list node the front refers to.
        const QString oldest = m_uses.front();
        remove(oldest);
    }
}

std::optional<CachedTile> TileCache::readFile(const QString &name, const QString &key)
{
    QFile file(pathOf(name));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray contents = file.readAll();
    std::optional<CachedTile> tile = decode(contents, key);
    // Only a tile that decodes gets a new time. A failure to set it is ignored and affects just
    // the use order after a restart.
    if (tile) {
        // The use order of the next start.
        file.setFileTime(m_clock.now(), QFileDevice::FileModificationTime);
    }
    return tile;
}

std::optional<CachedTile> TileCache::lookup(const QString &url)
{
    const QString key = keyFor(url);
    const QString name = entryName(key);
    const auto found = m_entries.find(name);
    if (found == m_entries.end()) {
        return std::nullopt;
    }
    std::optional<CachedTile> tile;
    if (onDisk()) {
        tile = readFile(name, key);
        // A file that cannot be opened or decoded is dropped from index and folder, so its size no
        // longer counts and later lookups miss at once.
        if (!tile) {
            remove(name);
            return std::nullopt;
        }
    } else {
        tile = CachedTile{found->bytes, found->staleAt, false};
    }
    touch(*found);
    // Judged at each lookup, and a tile is already stale at the exact moment of staleAt. Stale
    // tiles are still returned, with the flag set.
    tile->stale = m_clock.now() >= tile->staleAt;
    return tile;
}

bool TileCache::store(const QString &url, const QByteArray &bytes, const QDateTime &staleAt)
{
    const QString key = keyFor(url);
    const QString name = entryName(key);
    Entry entry;
    if (onDisk()) {
        const QByteArray contents = encode(key, bytes, staleAt);
        // The whole file counts, not just the tile bytes, which matches the sizes loadIndex takes
        // from the folder.
        entry.size = contents.size();
        if (entry.size > m_maxBytes) {
            return false;
        }
        QSaveFile file(pathOf(name));
        // A failed write returns before the index is touched, so a tile stored earlier for this
        // URL remains usable.
        if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() || !file.commit()) {
            return false;
        }
        // The use order of the next start comes from the cache's clock.
        QFile written(pathOf(name));
        if (written.open(QIODevice::ReadOnly)) {
            written.setFileTime(m_clock.now(), QFileDevice::FileModificationTime);
        }
    } else {
        // QString holds two bytes per character: a 1000-byte tile with a 50-character key counts
        // as 1100.
        entry.size = bytes.size() + key.size() * 2;
        if (entry.size > m_maxBytes) {
            return false;
        }
        entry.bytes = bytes;
        entry.staleAt = staleAt;
    }
    // The old entry is taken out by hand because remove() would also delete the file just written
    // under the same name.
    if (const auto old = m_entries.find(name); old != m_entries.end()) {
        m_totalBytes -= old->size;
        m_uses.erase(old->use);
        m_entries.erase(old);
    }
    entry.use = m_uses.insert(m_uses.end(), name);
    m_entries.insert(name, entry);
    m_totalBytes += entry.size;
    // The new entry is last in m_uses and no larger than the limit, so it survives its own
    // eviction.
    evictToLimit();
    return true;
}

bool TileCache::storeFresh(const QString &url, const QByteArray &bytes)
{
    return store(url, bytes, m_clock.now().addSecs(m_freshnessSeconds));
}
