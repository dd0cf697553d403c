// Worked time and pay premiums of one shift, from its rounded clock times:
// the net minutes worked, the premium class (night, holiday, both, neither)
// and the premium minutes the company's percentages add. Pure functions; the
// technician's history and the office's review both use them.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/holidays/holiday_calendar.h"

#include <optional>

enum class ShiftPremiumCategory { normale, notturno, festivo, notturnoFestivo };

// The seven payroll percentages (25 means 25 %).
struct PremiumRates {
    double nightPercent = 0;
    double holidayPercent = 0;
    double nightHolidayPercent = 0;
    double overtimePercent = 0;
    double nightOvertimePercent = 0;
    double holidayOvertimePercent = 0;
    double nightHolidayOvertimePercent = 0;

    // From the company's payroll settings row; all 0 without one.
    static PremiumRates fromSettings(const std::optional<CompanyPayrollSetting> &settings);

    bool operator==(const PremiumRates &) const = default;
};

// Minutes of a normal working day; net minutes beyond it are overtime.
inline constexpr int kNormalWorkingDayMinutes = 480;
// Night minutes (22:00 to 05:00 local) that make a night shift.
inline constexpr int kNightShiftMinutes = 180;

// Whole minutes from rounded clock-in to rounded clock-out less the break,
// within 0 and that span; none while the shift is open.
std::optional<int> netWorkedMinutes(const TechnicianAttendance &shift);

ShiftPremiumCategory shiftPremiumCategoryOf(const TechnicianAttendance &shift,
                                            const HolidayCalendar &calendar);

// Net minutes up to 480 at the class's base percentage plus the rest at its
// overtime percentage, rounded half away from zero; none while the shift is
// open.
std::optional<int> premiumMinutesFor(const TechnicianAttendance &shift, const PremiumRates &rates,
                                     const HolidayCalendar &calendar);
