// One GPS position at a user's tap (clock-in check, the tracker's start, a
// larvicide point, the office's "use my position"): the location service must
// be on and the permission granted (asked for when it can still be asked);
// a refusal or a failed request is explained in a snack bar while the calling
// screen is shown. Callers never see an exception from these functions.
#pragma once

#include "core/location/view_context.h"
#include "core/providers/providers.h"
#include "platform/clock.h"
#include "platform/desktop_location_service.h"

#include <memory>
#include <optional>

// The location facility of the process: the desktop's unless a test or a
// phone build sets another.
inline const StateProvider<std::shared_ptr<LocationService>> locationServiceProvider(
    [](Ref) -> std::shared_ptr<LocationService> { return std::make_shared<DesktopLocationService>(); },
    {.name = "locationServiceProvider"});

// A position request gives up after this long, as "no fix".
inline constexpr qint64 kPositionTimeLimitMs = 30000;

// True when positions may be read; false after telling the user why (when the
// screen is still shown).
QCoro::Task<bool> ensureLocationPermission(ViewContext context, std::shared_ptr<LocationService> location);

// The current position, or none after telling the user why (when the screen
// is still shown): permission or service refused, the request failed, or no
// fix came within kPositionTimeLimitMs on the clock.
QCoro::Task<std::optional<DevicePosition>> resolveCurrentPosition(ViewContext context,
                                                                  std::shared_ptr<LocationService> location,
                                                                  Clock *clock = nullptr);

// What resolveCurrentPosition came to, with the reason it told the user when
// there is no position (the text inside gpsUnavailable; empty when the
// screen had gone), for a screen that keeps showing it.
struct PositionOutcome {
    std::optional<DevicePosition> position;
    QString reason;
};
QCoro::Task<PositionOutcome> requestCurrentPosition(ViewContext context, std::shared_ptr<LocationService> location,
                                                    Clock *clock = nullptr);

// The distance in metres between two points (great circle).
double distanceBetween(double latitude1, double longitude1, double latitude2, double longitude2);
