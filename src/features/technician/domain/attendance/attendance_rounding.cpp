// Half-hour rounding on the local wall clock.
#include "features/technician/domain/attendance/attendance_rounding.h"

namespace {

// The local date-time of that wall-clock minute, or, inside a gap of a clock
// change, the first local minute after the gap.
QDateTime localWallClock(const QDate &day, int minuteOfDay)
{
    QDateTime candidate(day, QTime(minuteOfDay / 60, minuteOfDay % 60), Qt::LocalTime);
    if (candidate.isValid() && candidate.time() == QTime(minuteOfDay / 60, minuteOfDay % 60) &&
        candidate.date() == day) {
        return candidate;
    }
    // Walk the wall clock minute by minute until a time exists as written;
    // gaps last an hour or two, never a whole day.
    QDate date = day;
    int minute = minuteOfDay;
    for (int step = 0; step < 24 * 60; ++step) {
        if (++minute == 24 * 60) {
            minute = 0;
            date = date.addDays(1);
        }
        const QTime time(minute / 60, minute % 60);
        const QDateTime next(date, time, Qt::LocalTime);
        if (next.isValid() && next.date() == date && next.time() == time) {
            return next;
        }
    }
    return candidate;
}

} // namespace

QDateTime roundToNearestHalfHour(const QDateTime &t)
{
    const QDateTime local = t.toLocalTime();
    const int minutes = local.time().hour() * 60 + local.time().minute();
    const int halfHours = minutes / 30;
    const int rest = minutes - 30 * halfHours;
    int rounded = rest <= 15 ? 30 * halfHours : 30 * (halfHours + 1);
    QDate day = local.date();
    if (rounded == 24 * 60) {
        rounded = 0;
        day = day.addDays(1);
    }
    return localWallClock(day, rounded);
}
