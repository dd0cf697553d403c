// Net minutes, the night and holiday tests, and premium minutes.
#include "features/technician/domain/attendance/attendance_premiums.h"

#include <algorithm>
#include <cmath>

namespace {

// Whole minutes from rounded clock-in to rounded clock-out (fractions towards
// zero); none while open.
std::optional<qint64> elapsedMinutes(const TechnicianAttendance &shift)
{
    if (!shift.clockOutRounded) {
        return std::nullopt;
    }
    return shift.clockInRounded.msecsTo(*shift.clockOutRounded) / 60000;
}

bool isNightHour(int hour)
{
    return hour >= 22 || hour < 5;
}

bool touchesNightWindowFor3Hours(const TechnicianAttendance &shift)
{
    const std::optional<qint64> span = elapsedMinutes(shift);
    if (!span || *span <= 0) {
        return false;
    }
    // Minute by minute on the local clock, so a clock change inside the shift
    // is counted as the wall clock shows it.
    const QDateTime start = shift.clockInRounded.toLocalTime();
    qint64 night = 0;
    for (qint64 k = 0; k < *span; ++k) {
        if (isNightHour(start.addSecs(k * 60).time().hour()) && ++night >= kNightShiftMinutes) {
            return true;
        }
    }
    return false;
}

bool touchesHoliday(const TechnicianAttendance &shift, const HolidayCalendar &calendar)
{
    if (!shift.clockOutRounded) {
        return false;
    }
    const QDate last = shift.clockOutRounded->toLocalTime().date();
    for (QDate day = shift.clockInRounded.toLocalTime().date(); day <= last; day = day.addDays(1)) {
        if (calendar.isHoliday(day)) {
            return true;
        }
    }
    return false;
}

} // namespace

PremiumRates PremiumRates::fromSettings(const std::optional<CompanyPayrollSetting> &settings)
{
    if (!settings) {
        return {};
    }
    return {settings->nightPercent,
            settings->holidayPercent,
            settings->nightHolidayPercent,
            settings->overtimePercent,
            settings->nightOvertimePercent,
            settings->holidayOvertimePercent,
            settings->nightHolidayOvertimePercent};
}

std::optional<int> netWorkedMinutes(const TechnicianAttendance &shift)
{
    const std::optional<qint64> span = elapsedMinutes(shift);
    if (!span) {
        return std::nullopt;
    }
    if (*span < 1) {
        return 0;
    }
    return static_cast<int>(std::clamp<qint64>(*span - shift.breakMinutes, 0, *span));
}

ShiftPremiumCategory shiftPremiumCategoryOf(const TechnicianAttendance &shift,
                                            const HolidayCalendar &calendar)
{
    const bool night = touchesNightWindowFor3Hours(shift);
    const bool holiday = touchesHoliday(shift, calendar);
    if (night && holiday) {
        return ShiftPremiumCategory::notturnoFestivo;
    }
    if (night) {
        return ShiftPremiumCategory::notturno;
    }
    return holiday ? ShiftPremiumCategory::festivo : ShiftPremiumCategory::normale;
}

std::optional<int> premiumMinutesFor(const TechnicianAttendance &shift, const PremiumRates &rates,
                                     const HolidayCalendar &calendar)
{
    const std::optional<int> net = netWorkedMinutes(shift);
    if (!net) {
        return std::nullopt;
    }
    if (*net < 1) {
        return 0;
    }
    double base = 0;
    double overtime = rates.overtimePercent;
    switch (shiftPremiumCategoryOf(shift, calendar)) {
    case ShiftPremiumCategory::normale:
        break;
    case ShiftPremiumCategory::notturno:
        base = rates.nightPercent;
        overtime = rates.nightOvertimePercent;
        break;
    case ShiftPremiumCategory::festivo:
        base = rates.holidayPercent;
        overtime = rates.holidayOvertimePercent;
        break;
    case ShiftPremiumCategory::notturnoFestivo:
        base = rates.nightHolidayPercent;
        overtime = rates.nightHolidayOvertimePercent;
        break;
    }
    const double premium = std::min(*net, kNormalWorkingDayMinutes) * base / 100.0 +
                           std::max(0, *net - kNormalWorkingDayMinutes) * overtime / 100.0;
    // Percentages arrive from other devices: a value that is no number, or
    // one beyond any real shift, must not turn into an undefined conversion.
    if (!std::isfinite(premium)) {
        return 0;
    }
    // std::round rounds halves away from zero.
    return static_cast<int>(std::clamp(std::round(premium), -1e9, 1e9));
}
