// Bounding boxes of positions.
#include "core/map/geo_bounds.h"

#include <algorithm>
#include <cassert>

// Computes latitude and longitude boxes by taking the extremes of the points. The plain box may
// have no width or height; the other method starts from it and widens narrow sides.
std::optional<GeoBounds> GeoBounds::around(const std::vector<GeoPoint> &points)
{
    if (points.empty()) {
        return std::nullopt;
    }
    // Starts from a real point, since a box starting at zeros would always take in latitude 0,
    // longitude 0.
    GeoBounds bounds{points.front().latitude, points.front().latitude, points.front().longitude,
                     points.front().longitude};
    for (const GeoPoint &point : points) {
        bounds.minLat = std::min(bounds.minLat, point.latitude);
        bounds.maxLat = std::max(bounds.maxLat, point.latitude);
        bounds.minLng = std::min(bounds.minLng, point.longitude);
        bounds.maxLng = std::max(bounds.maxLng, point.longitude);
    }
    return bounds;
}

GeoBounds GeoBounds::of(const std::vector<GeoPoint> &points)
{
    assert(!points.empty());
    GeoBounds bounds = around(points).value_or(GeoBounds{});
    constexpr double half = smallestSpan / 2;
    // Each side is tested alone: a single point at latitude 45 gives 44.99975 to 45.00025.
    if (bounds.maxLat - bounds.minLat < smallestSpan) {
        bounds.maxLat += half;
        bounds.minLat -= half;
    }
    if (bounds.maxLng - bounds.minLng < smallestSpan) {
        bounds.maxLng += half;
        bounds.minLng -= half;
    }
    return bounds;
}
