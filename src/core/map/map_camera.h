// The camera of a slippy-map view: a centre, a fractional zoom and the size
// of the view in logical pixels, over the Web Mercator projection with
// 256-pixel tiles (the world is 256 * 2^zoom pixels wide). A plain value; the
// controller of a view holds one and replaces it on every move.
#pragma once

#include "core/map/geo_bounds.h"
#include "shared/models/geo_point.h"

#include <QPointF>
#include <QSizeF>

#include <optional>
#include <vector>

struct MapCamera {
    // Beyond these latitudes Web Mercator runs off to infinity.
    static constexpr double maxLatitude = 85.05112877980659;
    static constexpr double tileSize = 256.0;

    GeoPoint center;
    double zoom = 0;
    QSizeF viewport;

    // Width and height of the world at a zoom, in pixels.
    static double worldSize(double zoom);
    // A position's pixel in the world at a zoom (origin at the north-west
    // corner; latitude clamped to the projection's range).
    static QPointF project(const GeoPoint &point, double zoom);
    // The position at a world pixel (longitude not wrapped).
    static GeoPoint unproject(const QPointF &worldPixel, double zoom);

    // The pixel of a position in the view.
    QPointF toView(const GeoPoint &point) const;
    // The position at a pixel of the view.
    GeoPoint fromView(const QPointF &viewPixel) const;

    // The camera moved so that the content follows a drag by `delta` pixels.
    MapCamera pannedBy(const QPointF &delta) const;
    // The camera at another zoom that keeps the position under `viewPixel`
    // where it is.
    MapCamera zoomedAround(const QPointF &viewPixel, double newZoom) const;
    // The camera that shows the box with `inset` pixels free on every side,
    // at the largest zoom that does so, no larger than maxZoom.
    MapCamera fitted(const GeoBounds &bounds, double inset, double maxZoom) const;

    // The centre with its latitude inside the projection and its longitude
    // in [-180, 180).
    static GeoPoint normalised(const GeoPoint &point);
};
