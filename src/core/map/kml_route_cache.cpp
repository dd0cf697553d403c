// The process-wide cache of decoded KML routes and its worker.
#include "core/map/kml_route_cache.h"

#include "core/utils/kml_parser.h"

#include <QCryptographicHash>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <algorithm>

namespace {

QByteArray contentKeyOf(const QString &text)
{
    // Views the UTF-16 memory of the text without copying it, so the text must outlive the hash.
    const QByteArrayView bytes(reinterpret_cast<const char *>(text.constData()), text.size() * qsizetype(sizeof(QChar)));
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

} // namespace

KmlRouteCache::KmlRouteCache()
{
    // One thread runs hashes and parses one after another, in the order they were queued.
    m_worker.setMaxThreadCount(1);
}

KmlRouteCache &KmlRouteCache::instance()
{
    static KmlRouteCache cache;
    return cache;
}

QCoro::Task<KmlRoute> KmlRouteCache::route(QString kml)
{
    if (kml.isEmpty()) {
        co_return KmlRoute{};
    }
    // The lambda holds its own copy of the text, which keeps it alive on the worker.
    QFuture<QByteArray> hashing = QtConcurrent::run(&m_worker, [kml] { return contentKeyOf(kml); });
    const QByteArray key = co_await hashing;

    // The cache lives as long as the process: `this` stays valid across the
    // suspensions.
    const auto found =
        std::find_if(m_entries.begin(), m_entries.end(), [&key](const Entry &entry) { return entry.key == key; });
    QFuture<Decoded> parsing;
    if (found != m_entries.end()) {
        // A hit, or a parse of the same text already under way: it is shared.
        parsing = found->decoded;
        // A hit moves to the front, so trim drops the routes unused for longest.
        m_entries.move(std::distance(m_entries.begin(), found), 0);
    } else {
        parsing = QtConcurrent::run(&m_worker, [kml] {
            QList<GeoPoint> points = parseKmlCoordinates(kml);
            MapRoute mapRoute(std::vector<GeoPoint>(points.cbegin(), points.cend()));
            return Decoded{std::move(points), std::move(mapRoute)};
        });
        ++m_parses;
        // Stored before the parse ends. Nothing suspends between the search and this line, so a
        // second call for the same text finds this entry and does not parse again.
        m_entries.prepend(Entry{key, parsing});
    }
    const Decoded decoded = co_await parsing;
    trim();
    co_return KmlRoute{key, decoded.points, decoded.mapRoute};
}

void KmlRouteCache::trim()
{
    qsizetype total = 0;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const QFuture<Decoded> &decoded = m_entries.at(i).decoded;
        // Asking an unfinished future for its result would block, so its points are not counted
        // yet; its own call trims again once it ends.
        if (!decoded.isFinished()) {
            continue;
        }
        total += decoded.result().points.size();
        // With routes of 3 and 2 million points, the second brings the total to 5 million and
        // goes, along with everything older. A caller still waiting on a removed entry holds its
        // own copy of the future.
        if (i > 0 && total > maxCachedPoints) {
            m_entries.remove(i, m_entries.size() - i);
            return;
        }
    }
}
