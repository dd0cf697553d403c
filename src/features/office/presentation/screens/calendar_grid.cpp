/*
 * Derives the ranges the calendar watches and the times it proposes by stepping dates, not by
 * adding hours, with atTime building the wall-clock times.
 */
#include "features/office/presentation/screens/calendar_grid.h"

namespace calendar_grid {

DateRange monthRange(QDate month)
{
    return {gridStart(month).startOfDay(), month_grid::gridEnd(month)};
}

DateRange dayRange(QDate day)
{
    return {day.startOfDay(), day.addDays(1).startOfDay()};
}

std::optional<QDateTime> rescheduledTo(const Intervention &intervention, QDate day)
{
    if (!intervention.scheduledAt || !day.isValid() || intervention.scheduledAt->date() == day) {
        return std::nullopt;
    }
    const QTime time = intervention.scheduledAt->time();
    return atTime(day, time.hour(), time.minute());
}

QDateTime nextFullHour(const QDateTime &now)
{
    const int hour = now.time().hour();
    // A full hour also moves on: 14:00 gives 15:00. QTime has no hour 24, so hour 23 needs its own
    // case.
    return hour == 23 ? now.date().addDays(1).startOfDay() : atTime(now.date(), hour + 1, 0);
}

QDateTime morningOf(QDate day)
{
    return atTime(day, 9, 0);
}

QDateTime atTime(QDate day, int hour, int minute)
{
    return QDateTime(day, QTime(hour, minute));
}

} // namespace calendar_grid
