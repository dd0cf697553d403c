// The box a set of positions covers, in degrees (WGS 84): the box of a place
// the prefetch downloads around, and the box a camera fit shows.
#pragma once

#include "shared/models/geo_point.h"

#include <optional>
#include <vector>

struct GeoBounds {
    // Below this span a side is widened by half of it on each end, so that a
    // single point still covers a small area.
    static constexpr double smallestSpan = 0.0005;

    double minLat = 0;
    double maxLat = 0;
    double minLng = 0;
    double maxLng = 0;

    // The smallest box holding every point, each span widened to at least
    // smallestSpan (by 0.00025 on each side when narrower). points must not
    // be empty.
    static GeoBounds of(const std::vector<GeoPoint> &points);
    // The smallest box holding every point, not widened; nullopt for none.
    static std::optional<GeoBounds> around(const std::vector<GeoPoint> &points);

    bool operator==(const GeoBounds &other) const = default;
};
