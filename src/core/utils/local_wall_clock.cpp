#include "core/utils/local_wall_clock.h"

#include <optional>

namespace {

constexpr qint64 kMsPerMinute = 60 * 1000;
constexpr qint64 kMsPerDay = 24 * 60 * kMsPerMinute;

// The local zone's offset from UTC at an instant, in milliseconds. An
// instant has exactly one local time, so this asks nothing ambiguous.
qint64 offsetAtMs(qint64 instantMs)
{
    return qint64(QDateTime::fromMSecsSinceEpoch(instantMs, Qt::LocalTime).offsetFromUtc()) * 1000;
}

// The earliest instant whose local wall clock reads wallMs (the wall-clock
// date-time counted as if it were UTC), none inside a gap. The offsets in
// force a day before, at and a day after cover every offset the zone can
// have at that wall-clock time: no zone changes its clocks twice within a day.
std::optional<qint64> earliestInstantMs(qint64 wallMs)
{
    std::optional<qint64> earliest;
    for (const qint64 probe : {wallMs - kMsPerDay, wallMs, wallMs + kMsPerDay}) {
        const qint64 offset = offsetAtMs(probe);
        const qint64 instant = wallMs - offset;
        if (offsetAtMs(instant) == offset && (!earliest || instant < *earliest)) {
            earliest = instant;
        }
    }
    return earliest;
}

} // namespace

QDateTime localWallClock(const QDate &date, const QTime &time)
{
    if (!date.isValid() || !time.isValid()) {
        return {};
    }
    const qint64 wallMs = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
    if (const std::optional<qint64> instant = earliestInstantMs(wallMs)) {
        return QDateTime::fromMSecsSinceEpoch(*instant, Qt::LocalTime);
    }
    // Inside a gap: walk the wall clock minute by minute to the first one
    // that exists; gaps last an hour or two, never a whole day.
    qint64 minuteMs = wallMs - (wallMs % kMsPerMinute + kMsPerMinute) % kMsPerMinute;
    for (int step = 0; step < 24 * 60; ++step) {
        minuteMs += kMsPerMinute;
        if (const std::optional<qint64> instant = earliestInstantMs(minuteMs)) {
            return QDateTime::fromMSecsSinceEpoch(*instant, Qt::LocalTime);
        }
    }
    return {};
}
