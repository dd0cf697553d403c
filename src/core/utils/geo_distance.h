// Distance along the earth's surface and the average speed of a route.
#pragma once

#include "shared/models/geo_point.h"

#include <QDateTime>

#include <optional>

// Great-circle distance in metres (haversine, earth radius 6,371,000 m).
double haversineMeters(const GeoPoint &a, const GeoPoint &b);

// lengthMeters over the whole milliseconds from startedAt to completedAt, in
// metres per second; none when either time is missing or invalid, when the
// completion is not after the start, or when the length is not a finite
// number.
std::optional<double> averageSpeedMetersPerSecond(const std::optional<QDateTime> &startedAt,
                                                  const std::optional<QDateTime> &completedAt,
                                                  double lengthMeters);
