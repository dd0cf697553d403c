// Geographic point types of the campaign features and the map views: a plain
// position, and a position recorded at a time with the speed measured there.
// Plain values; no range check is made on the coordinates.
#pragma once

#include <QDateTime>

#include <optional>

// A position in decimal degrees (WGS 84; north and east positive).
struct GeoPoint {
    double latitude = 0;
    double longitude = 0;

    bool operator==(const GeoPoint &other) const = default;
};

// One fix of a recorded route: where, when (a local date-time) and, when it
// was measured, the speed in metres per second.
struct TimedGeoPoint {
    GeoPoint point;
    QDateTime timestamp;
    std::optional<double> speed;

    bool operator==(const TimedGeoPoint &other) const = default;
};
