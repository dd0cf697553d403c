// A view's planned route, decoded through the process-wide cache.
#include "core/map/kml_route_follower.h"

#include "core/diagnostics/uncaught_errors.h"
#include "core/map/kml_route_cache.h"

void KmlRouteFollower::follow(const std::optional<QString> &kml)
{
    const QString text = kml.value_or(QString());
    // The same text again (a row that changed in something else): nothing
    // to decode. Texts of different lengths differ at once; equal lengths
    // cost one comparison of memory, far below a frame even at 10 MiB.
    if (m_followed && text == *m_followed) {
        return;
    }
    m_followed = text;
    const quint64 serial = ++m_serial;
    if (text.isEmpty()) {
        m_pending = false;
        show({}, {});
        return;
    }
    m_pending = true;
    UncaughtErrors::runDetached(load(this, serial, text));
}

QCoro::Task<> KmlRouteFollower::load(QPointer<KmlRouteFollower> follower, quint64 serial, QString kml)
{
    QCoro::Task<KmlRoute> decoding = KmlRouteCache::instance().route(std::move(kml));
    KmlRoute route = co_await std::move(decoding);
    if (!follower || serial != follower->m_serial) {
        co_return;
    }
    follower->m_pending = false;
    follower->show(std::move(route.contentKey), std::move(route.mapRoute));
}

void KmlRouteFollower::show(QByteArray key, MapRoute route)
{
    if (key == m_key) {
        return;
    }
    m_key = std::move(key);
    m_route = std::move(route);
    emit changed();
}
