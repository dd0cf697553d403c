// The permission steps, the position request with its limit, and distances.
#include "core/location/location_helper.h"

#include "core/cloud/time_limit.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/utils/geo_distance.h"
#include "l10n/generated/app_localizations.h"

namespace {

// Leads from a user's tap to one position or to the reason there is none. refusalReason checks the
// service and then the permission; permissionRefusal wraps it so that a thrown error becomes a
// reason too, and both the permission check and the position request build on that. A present
// optional means refusal even when its text is empty, which happens when the localizer is gone.
// The texts are read after the waits, so each use of the localizer is preceded by a check that it
// still exists.
QString errorText(std::exception_ptr error)
{
    try {
        // Rethrowing is how the type behind the pointer is reached; the pointer must not be null.
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return UncaughtErrors::typeName(error);
    }
}

// Why positions may not be read, or none when they may.
QCoro::Task<std::optional<QString>> refusalReason(ViewContext context,
                                                  std::shared_ptr<LocationService> location)
{
    // Comes before the permission so that the user is not asked for it while the location service
    // is off.
    const bool enabled = co_await location->isLocationServiceEnabled();
    if (!enabled) {
        co_return context.localizer ? context.localizer->catalogue().gpsServiceDisabled() : QString();
    }
    LocationPermission permission = co_await location->checkPermission();
    // `deniedForever` is not asked again. The answer replaces the old value, so a request that
    // ends in `deniedForever` or `whileInUse` is handled by the tests below.
    if (permission == LocationPermission::denied) {
        permission = co_await location->requestPermission();
    }
    if (permission == LocationPermission::denied) {
        co_return context.localizer ? context.localizer->catalogue().gpsPermissionDenied() : QString();
    }
    if (permission == LocationPermission::deniedForever) {
        co_return context.localizer ? context.localizer->catalogue().gpsPermissionDeniedForever() : QString();
    }
    if (permission == LocationPermission::whileInUse) {
        // Asked once more for "always"; whatever it answers, in use suffices.
        std::exception_ptr ignored;
        try {
            co_await location->requestPermission();
        } catch (...) {
            // Without this catch the error would reach permissionRefusal and become a refusal,
            // although positions may already be read.
            ignored = std::current_exception();
        }
    }
    co_return std::nullopt;
}

void tellUnavailable(const ViewContext &context, const QString &reason)
{
    if (context.mounted()) {
        context.showSnackBarIfMounted(context.localizer->catalogue().gpsUnavailable(reason));
    }
}

// The refusal's reason, an error of the asking included; none when
// positions may be read.
QCoro::Task<std::optional<QString>> permissionRefusal(ViewContext context, std::shared_ptr<LocationService> location)
{
    std::optional<QString> reason;
    std::exception_ptr failure;
    try {
        QCoro::Task<std::optional<QString>> asking = refusalReason(context, location);
        reason = co_await std::move(asking);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        reason = errorText(failure);
    }
    co_return reason;
}

} // namespace

QCoro::Task<bool> ensureLocationPermission(ViewContext context, std::shared_ptr<LocationService> location)
{
    QCoro::Task<std::optional<QString>> asking = permissionRefusal(context, location);
    const std::optional<QString> reason = co_await std::move(asking);
    if (!reason) {
        co_return true;
    }
    tellUnavailable(context, *reason);
    co_return false;
}

QCoro::Task<PositionOutcome> requestCurrentPosition(ViewContext context, std::shared_ptr<LocationService> location,
                                                    Clock *clock)
{
    QCoro::Task<std::optional<QString>> asking = permissionRefusal(context, location);
    const std::optional<QString> refusal = co_await std::move(asking);
    if (refusal) {
        tellUnavailable(context, *refusal);
        co_return PositionOutcome{std::nullopt, *refusal};
    }
    Clock &timeSource = clock ? *clock : Clock::instance();
    // The limit covers the position request alone; time spent in the permission dialogs above does
    // not count towards the 30 s.
    QCoro::Task<TimeLimited<DevicePosition>> locating =
        withTimeLimit(location->getCurrentPosition(), kPositionTimeLimitMs, timeSource);
    const TimeLimited<DevicePosition> outcome = co_await std::move(locating);
    if (outcome.value) {
        co_return PositionOutcome{outcome.value, QString()};
    }
    QString reason;
    // No value means an error or the limit: an error gives its own text, the limit a catalogue
    // text. With the screen gone the limit leaves the reason empty, and no snack bar is shown.
    if (!outcome.timedOut) {
        reason = errorText(outcome.error);
    } else if (context.mounted()) {
        reason = context.localizer->catalogue().gpsPositionTimeout();
    }
    tellUnavailable(context, reason);
    co_return PositionOutcome{std::nullopt, reason};
}

QCoro::Task<std::optional<DevicePosition>>
resolveCurrentPosition(ViewContext context, std::shared_ptr<LocationService> location, Clock *clock)
{
    QCoro::Task<PositionOutcome> requesting = requestCurrentPosition(std::move(context), std::move(location), clock);
    co_return (co_await std::move(requesting)).position;
}

double distanceBetween(double latitude1, double longitude1, double latitude2, double longitude2)
{
    // Latitude comes before longitude in both points; all four are plain doubles, so a swapped
    // pair compiles unnoticed.
    return haversineMeters(GeoPoint{latitude1, longitude1}, GeoPoint{latitude2, longitude2});
}
