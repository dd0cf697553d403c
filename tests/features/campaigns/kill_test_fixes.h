// The fed route of the kill test, shared by the child that records it and
// the test that checks what was stored: fix n lies about 11 m north of fix
// n - 1, beyond the 5-metre filter.
#pragma once

#include "platform/location_service.h"
#include "shared/models/geo_point.h"

#include <QString>

namespace kill_test {

inline const QString kCompany = QStringLiteral("ACME");

inline DevicePosition fix(int n)
{
    DevicePosition position;
    position.latitude = 45.4642 + 0.0001 * n;
    position.longitude = 9.19;
    position.speed = 1.5;
    return position;
}

inline GeoPoint point(int n)
{
    return GeoPoint{fix(n).latitude, fix(n).longitude};
}

} // namespace kill_test
