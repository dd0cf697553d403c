// The choice between the confirmed and the built-in calendar.
#include "core/holidays/holiday_calendar_provider.h"

HolidayCalendar holidayCalendarOf(const AsyncValue<QList<CompanyHoliday>> &holidays)
{
    // A refresh or a failure keeps the last rows; only rows that arrived as
    // the current data decide.
    if (!holidays.hasData()) {
        return HolidayCalendar::builtIn();
    }
    QList<QDateTime> confirmed;
    for (const CompanyHoliday &holiday : holidays.value()) {
        if (holiday.status == HolidayStatus::confirmed) {
            confirmed.append(holiday.date);
        }
    }
    return confirmed.isEmpty() ? HolidayCalendar::builtIn() : HolidayCalendar::confirmed(confirmed);
}
