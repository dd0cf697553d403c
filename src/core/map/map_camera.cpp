// Web Mercator both ways and the camera moves built on it.
#include "core/map/map_camera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Converts between degrees, world pixels and view pixels, and derives new cameras from that. World
// pixels count from the north-west corner of a square map whose side doubles with each zoom level,
// so they compare only at the same zoom. The camera's centre sits in the middle of the viewport.
// Panning, zooming and fitting return a changed copy with a normalised centre and leave the
// original as it was.
double MapCamera::worldSize(double zoom)
{
    return tileSize * std::exp2(zoom);
}

QPointF MapCamera::project(const GeoPoint &point, double zoom)
{
    const double size = worldSize(zoom);
    // Clamped because the projection runs to infinity at the poles.
    const double latitude = std::clamp(point.latitude, -maxLatitude, maxLatitude) * std::numbers::pi / 180.0;
    const double x = (point.longitude + 180.0) / 360.0 * size;
    // The y axis grows southwards: the equator lands at half the size, northern latitudes above
    // it.
    const double y = (1.0 - std::asinh(std::tan(latitude)) / std::numbers::pi) / 2.0 * size;
    return {x, y};
}

GeoPoint MapCamera::unproject(const QPointF &worldPixel, double zoom)
{
    const double size = worldSize(zoom);
    const double longitude = worldPixel.x() / size * 360.0 - 180.0;
    const double n = std::numbers::pi * (1.0 - 2.0 * worldPixel.y() / size);
    const double latitude = std::atan(std::sinh(n)) * 180.0 / std::numbers::pi;
    return {latitude, longitude};
}

QPointF MapCamera::toView(const GeoPoint &point) const
{
    return project(point, zoom) - project(center, zoom) +
           QPointF(viewport.width() / 2, viewport.height() / 2);
}

GeoPoint MapCamera::fromView(const QPointF &viewPixel) const
{
    const QPointF world =
        project(center, zoom) + viewPixel - QPointF(viewport.width() / 2, viewport.height() / 2);
    return unproject(world, zoom);
}

GeoPoint MapCamera::normalised(const GeoPoint &point)
{
    // fmod keeps the sign of its input, hence the correction below: -190 gives -10, then 350, and
    // ends as 170.
    double longitude = std::fmod(point.longitude + 180.0, 360.0);
    if (longitude < 0) {
        longitude += 360.0;
    }
    return {std::clamp(point.latitude, -maxLatitude, maxLatitude), longitude - 180.0};
}

MapCamera MapCamera::pannedBy(const QPointF &delta) const
{
    MapCamera moved = *this;
    // The centre moves against the drag: dragging 10 pixels to the right shifts it 10 pixels west.
    moved.center = normalised(unproject(project(center, zoom) - delta, zoom));
    return moved;
}

MapCamera MapCamera::zoomedAround(const QPointF &viewPixel, double newZoom) const
{
    // Taken at the old zoom; placing the centre at the same pixel offset from it at the new zoom
    // keeps this position under the pointer.
    const GeoPoint anchor = fromView(viewPixel);
    MapCamera moved = *this;
    moved.zoom = newZoom;
    const QPointF offset = viewPixel - QPointF(viewport.width() / 2, viewport.height() / 2);
    moved.center = normalised(unproject(project(anchor, newZoom) - offset, newZoom));
    return moved;
}

MapCamera MapCamera::fitted(const GeoBounds &bounds, double inset, double maxZoom) const
{
    const QPointF northWest = project({bounds.maxLat, bounds.minLng}, 0);
    const QPointF southEast = project({bounds.minLat, bounds.maxLng}, 0);
    const double width = southEast.x() - northWest.x();
    const double height = southEast.y() - northWest.y();
    // At least one pixel, so the logarithm stays defined when the insets exceed the viewport.
    const double freeWidth = std::max(1.0, viewport.width() - 2 * inset);
    const double freeHeight = std::max(1.0, viewport.height() - 2 * inset);

    double zoom = maxZoom;
    if (width > 0) {
        // Each zoom level doubles the box: 2 pixels wide at zoom 0 with 512 free gives zoom 8. The
        // tighter side wins, and a side without extent sets no limit.
        zoom = std::min(zoom, std::log2(freeWidth / width));
    }
    if (height > 0) {
        zoom = std::min(zoom, std::log2(freeHeight / height));
    }
    MapCamera moved = *this;
    moved.zoom = std::max(0.0, zoom);
    // The middle is taken in projected pixels, as Mercator stretches latitudes unevenly and their
    // mean would sit off centre.
    moved.center = normalised(unproject((northWest + southEast) / 2, 0));
    return moved;
}
