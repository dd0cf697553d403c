// The 30-day recheck of the company's holidays.
#include "core/holidays/holiday_recheck.h"

#include "core/database/app_database.h"
#include "platform/clock.h"

#include <QDebug>

namespace {

constexpr qint64 kRecheckAfterSeconds = 30LL * 24 * 60 * 60;

bool checkIsDue(const std::optional<QDateTime> &checkedAt, const QDateTime &now)
{
    if (!checkedAt) {
        return true;
    }
    const qint64 elapsed = checkedAt->secsTo(now);
    // A check "after" now means the clock was set back: checking again is
    // the only way out, else this device would never check again.
    return elapsed < 0 || elapsed >= kRecheckAfterSeconds;
}

} // namespace

QList<int> holidayYearsToTrack(const QDateTime &now)
{
    const int year = now.date().year();
    return {year, year + 1};
}

QCoro::Task<std::optional<HolidaySyncOutcome>>
maybeRecheckHolidays(QString companyCode, std::shared_ptr<AppDatabase> database,
                     std::shared_ptr<HolidayRepository> repository, bool force)
{
    const CompanyAttendanceSettingsTable t;
    const std::optional<CompanyAttendanceSetting> settings =
        co_await database->select(t).where(t.companyCode.equals(companyCode)).getSingleOrNull();
    if (!settings || settings->holidayCountryCode.trimmed().isEmpty()) {
        co_return std::nullopt;
    }
    const QDateTime now = Clock::instance().now();
    if (!force && !checkIsDue(settings->holidaysCheckedAt, now)) {
        co_return std::nullopt;
    }
    QCoro::Task<HolidaySyncOutcome> refreshing =
        repository->refresh(companyCode, settings->holidayCountryCode, settings->holidaySubdivisionCode,
                            holidayYearsToTrack(now));
    const HolidaySyncOutcome outcome = co_await std::move(refreshing);
    if (outcome.error) {
        qDebug().noquote() << QStringLiteral("[Festività] controllo non riuscito: %1").arg(*outcome.error);
        co_return outcome;
    }
    // This device's check only: not pushed.
    CompanyAttendanceSettingsCompanion checked;
    checked.holidaysCheckedAt = std::optional<QDateTime>(now);
    co_await database->update(checked, t.id.equals(settings->id));
    co_return outcome;
}
