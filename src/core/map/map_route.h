// A planned route as one compact value for the maps: its positions and their
// Web Mercator pixels at zoom 0, made once (off the UI thread, where the
// route cache decodes it) and shared by every copy. Handing a route of
// hundreds of thousands of positions from a view model through QML to a map
// costs one pointer instead of a script object per position, and drawing it
// projects only what the view can show (projectRoute).
#pragma once

#include "core/map/map_camera.h"
#include "shared/models/geo_point.h"

#include <QMetaType>
#include <QPolygonF>

#include <memory>
#include <vector>

class MapRoute {
    Q_GADGET

public:
    MapRoute() = default;
    explicit MapRoute(std::vector<GeoPoint> points);

    qsizetype size() const { return m_data ? qsizetype(m_data->points.size()) : 0; }
    bool isEmpty() const { return size() == 0; }
    // The positions in route order; empty for the empty route.
    const std::vector<GeoPoint> &points() const;
    // Each position's pixel in the world at zoom 0 (256 pixels wide).
    const std::vector<QPointF> &worldPixels() const;
    // What a camera fit of the route needs: the south-west and north-east
    // corners of its box (a fit of them shows the same box), or its
    // positions while it has fewer than two.
    const std::vector<GeoPoint> &fitPoints() const;

    // The same positions; copies of one route compare without looking at
    // them.
    bool operator==(const MapRoute &other) const;

private:
    struct Data {
        std::vector<GeoPoint> points;
        std::vector<QPointF> world;
        std::vector<GeoPoint> fit;
    };
    std::shared_ptr<const Data> m_data;
};

Q_DECLARE_METATYPE(MapRoute)

// The view pixels of the route under the camera, thinned to what the view
// shows: a position closer than `tolerance` pixels to the last one kept is
// left out (the route's last position always stays), and a run of positions
// that lie beyond one edge of the view (with `margin` pixels to spare)
// collapses to its first and last, which draws the same pixels.
QPolygonF projectRoute(const MapRoute &route, const MapCamera &camera, double tolerance = 0.5,
                       double margin = 16);
