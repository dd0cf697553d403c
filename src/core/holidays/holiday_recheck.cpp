#include "core/holidays/holiday_recheck.h"

#include "core/database/app_database.h"

QList<int> holidayYearsToTrack(const QDateTime &now)
{
    const int year = now.date().year();
    return {year, year + 1};
}

QCoro::Task<std::optional<HolidaySyncOutcome>> maybeRecheckHolidays(QString, std::shared_ptr<AppDatabase>,
                                                                    std::shared_ptr<HolidayRepository>, bool)
{
    co_return std::nullopt;
}
