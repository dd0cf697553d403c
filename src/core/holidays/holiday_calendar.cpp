// The built-in Italian calendar and the lookup of confirmed days.
#include "core/holidays/holiday_calendar.h"

#include <array>
#include <utility>

namespace {

// (day, month) of the fixed national holidays.
constexpr std::array<std::pair<int, int>, 10> kFixedItalianHolidays{{
    {1, 1},
    {6, 1},
    {25, 4},
    {1, 5},
    {2, 6},
    {15, 8},
    {1, 11},
    {8, 12},
    {25, 12},
    {26, 12},
}};

bool isSunday(const QDate &date)
{
    return date.dayOfWeek() == Qt::Sunday;
}

} // namespace

const HolidayCalendar &HolidayCalendar::builtIn()
{
    // Built once, on the first call; the default members already mean built-in rules and no
    // confirmed dates.
    static const HolidayCalendar calendar;
    return calendar;
}

qint64 HolidayCalendar::dayKey(const QDate &date)
{
    // Month and day together stay below 10,000, so distinct dates get distinct keys: 25 December
    // 2024 gives 20241225.
    return qint64(date.year()) * 10000 + date.month() * 100 + date.day();
}

bool HolidayCalendar::isHoliday(const QDate &day) const
{
    if (isSunday(day)) {
        return true;
    }
    // The confirmed dates replace the national list instead of adding to it: 25 December counts
    // only if confirmed or a Sunday.
    return m_useBuiltIn ? isItalianHoliday(day) : m_confirmedKeys.contains(dayKey(day));
}

QDate easterSunday(int year)
{
    // Integer division throughout. For 2024: a = 10, h = 4, l = 5, m = 0, so n = 123; 123 / 31 = 3
    // and 123 % 31 + 1 = 31 give 31 March.
    const int a = year % 19;
    const int b = year / 100;
    const int c = year % 100;
    const int d = b / 4;
    const int e = b % 4;
    const int f = (b + 8) / 25;
    const int g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4;
    const int k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int n = h + l - 7 * m + 114;
    return QDate(year, n / 31, n % 31 + 1);
}

bool isItalianHoliday(const QDate &date)
{
    // Repeated here because this function is also callable without a calendar.
    if (isSunday(date)) {
        return true;
    }
    for (const auto &[day, month] : kFixedItalianHolidays) {
        if (date.day() == day && date.month() == month) {
            return true;
        }
    }
    // Calendar arithmetic: the day after Easter Sunday, also when summer
    // time starts in between.
    return date == easterSunday(date.year()).addDays(1);
}
