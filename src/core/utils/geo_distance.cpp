// Haversine distance and average speed.
#include "core/utils/geo_distance.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kEarthRadiusMeters = 6371000.0;

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

double squaredSine(double angle)
{
    const double s = std::sin(angle);
    return s * s;
}

} // namespace

double haversineMeters(const GeoPoint &a, const GeoPoint &b)
{
    const double lat1 = radians(a.latitude);
    const double lat2 = radians(b.latitude);
    // The squared sine makes the sign and a full turn of the longitude difference irrelevant. From
    // 179 to -179 degrees the half difference is -179 degrees, whose squared sine equals that of 1
    // degree, so the points count as 2 degrees apart.
    const double h =
        squaredSine((lat2 - lat1) / 2) +
        std::cos(lat1) * std::cos(lat2) * squaredSine((radians(b.longitude) - radians(a.longitude)) / 2);
    return 2 * std::atan2(std::sqrt(h), std::sqrt(1 - h)) * kEarthRadiusMeters;
}

std::optional<double> averageSpeedMetersPerSecond(const std::optional<QDateTime> &startedAt,
                                                  const std::optional<QDateTime> &completedAt,
                                                  double lengthMeters)
{
    if (!startedAt || !completedAt || !startedAt->isValid() || !completedAt->isValid() ||
        !std::isfinite(lengthMeters)) {
        return std::nullopt;
    }
    const double seconds = static_cast<double>(startedAt->msecsTo(*completedAt)) / 1000.0;
    // Equal times would divide by zero and reversed ones would give a negative speed. For 30 m in
    // 1500 ms the result is 30 / 1.5 = 20 m/s.
    if (seconds > 0) {
        return lengthMeters / seconds;
    }
    return std::nullopt;
}
