// Half-hour rounding on the local wall clock.
#include "features/technician/domain/attendance/attendance_rounding.h"

#include "core/utils/local_wall_clock.h"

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
    // A rounded time inside a clock change's gap becomes the first minute
    // after it.
    return localWallClock(day, QTime(rounded / 60, rounded % 60));
}
