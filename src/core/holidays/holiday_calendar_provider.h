// The company's holiday rows and the holiday calendar derived from them, for
// the signed-in company (the sample company while nobody is signed in).
#pragma once

#include "core/database/app_database_provider.h"
#include "core/holidays/holiday_calendar.h"
#include "core/holidays/holiday_repository_impl.h"
#include "core/providers/providers.h"
#include "core/session/session_providers.h"

#include <QList>

// The company's holiday rows by date, again after every change; rebuilt when
// the company changes.
inline const StreamProvider<QList<CompanyHoliday>> companyHolidaysProvider(
    [](Ref ref) {
        return watchCompanyHolidays(ref.watch(appDatabaseProvider), ref.watch(currentCompanyCodeProvider));
    },
    {.name = "companyHolidaysProvider"});

// The calendar of the company's confirmed holidays when at least one is
// confirmed; otherwise, and while the rows load or fail, the built-in one.
HolidayCalendar holidayCalendarOf(const AsyncValue<QList<CompanyHoliday>> &holidays);

inline const Provider<HolidayCalendar>
    holidayCalendarProvider([](Ref ref) { return holidayCalendarOf(ref.watch(companyHolidaysProvider)); },
                            {.name = "holidayCalendarProvider"});
