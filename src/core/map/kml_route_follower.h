// Follows the planned route of one campaign for a view: each new KML text
// of the row goes to the KmlRouteCache, and changed() fires only when the
// decoded route differs from the one shown, so a row that changes in
// anything else (an approval, each fix of a recording) never hands the map
// its route again. Only the newest text
// counts: a decode that finishes after a later text arrived is dropped.
#pragma once

#include "core/map/map_route.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class KmlRouteFollower : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The row's route text (none: no route).
    void follow(const std::optional<QString> &kml);
    // The route shown; empty until the first decode ends.
    const MapRoute &route() const { return m_route; }
    // No decode under way.
    bool settled() const { return !m_pending; }

signals:
    void changed();

private:
    static QCoro::Task<> load(QPointer<KmlRouteFollower> follower, quint64 serial, QString kml);
    void show(QByteArray key, MapRoute route);

    std::optional<QString> m_followed;
    quint64 m_serial = 0;
    bool m_pending = false;
    QByteArray m_key;
    MapRoute m_route;
};
