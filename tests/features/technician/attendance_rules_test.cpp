// The pure rules of attendance: half-hour rounding on the local wall clock
// (also on clock-change days), net worked minutes, premium classes and
// premium minutes.
#include "features/technician/domain/attendance/attendance_premiums.h"
#include "features/technician/domain/attendance/attendance_rounding.h"

#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

namespace {

// Resolved in the zone in force at the call. The fixture sets that zone before the test body runs,
// so the times have to be built inside the test, not in a static or global table.
QDateTime local(int y, int mo, int d, int h, int mi, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
}

// Local times are those of Rome.
class InRome : public ::testing::Test {
private:
    ScopedTimeZone m_zone{"Europe/Rome"};
};

using AttendanceRoundingTest = InRome;
using AttendancePremiumsTest = InRome;

TEST_F(AttendanceRoundingTest, RoundsToTheNearestHalfHourOfTheLocalWallClock)
{
    struct Case {
        QDateTime in;
        QDateTime out;
    };
    // Seconds do not count: minutes 0 to 15 go down to the hour, 16 to 45 to the half hour, 46 to
    // 59 up to the next hour, with the date carried along at midnight. On 31 March 2024 only seven
    // hours pass between midnight and 08:00, so midnight plus 480 elapsed minutes would give 09:00
    // instead.
    const Case cases[] = {
        {local(2025, 3, 12, 8, 15, 59), local(2025, 3, 12, 8, 0)},
        {local(2025, 3, 12, 8, 16, 0), local(2025, 3, 12, 8, 30)},
        {local(2025, 3, 12, 8, 45), local(2025, 3, 12, 8, 30)},
        {local(2025, 3, 12, 8, 46), local(2025, 3, 12, 9, 0)},
        {local(2025, 3, 12, 23, 46), local(2025, 3, 13, 0, 0)},
        {local(2025, 12, 31, 23, 59, 59), local(2026, 1, 1, 0, 0)},
        {local(2025, 3, 12, 0, 0), local(2025, 3, 12, 0, 0)},
        // Clock-change days: the wall clock counts, not elapsed time since midnight.
        {local(2024, 3, 31, 8, 10), local(2024, 3, 31, 8, 0)},
        {local(2024, 10, 27, 8, 10), local(2024, 10, 27, 8, 0)},
        {local(2024, 10, 27, 23, 50), local(2024, 10, 28, 0, 0)},
    };
    for (const Case &c : cases) {
        const QDateTime rounded = roundToNearestHalfHour(c.in);
        EXPECT_EQ(rounded.toLocalTime().date(), c.out.date()) << c.in.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(rounded.toLocalTime().time(), c.out.time()) << c.in.toString(Qt::ISODate).toStdString();
    }
    // A UTC instant is rounded on the local clock: 07:10Z is 09:10 in Rome in summer.
    EXPECT_EQ(
        roundToNearestHalfHour(QDateTime(QDate(2025, 7, 1), QTime(7, 10), Qt::UTC)).toLocalTime().time(),
        QTime(9, 0));
}

TEST_F(AttendanceRoundingTest, ARoundedTimeInsideAClockGapBecomesTheFirstTimeAfterIt)
{
    // 31 March 2024 in Rome: 02:00 to 03:00 does not exist.
    for (const QTime read : {QTime(1, 46), QTime(1, 50), QTime(1, 59, 59)}) {
        // Each of these readings would go up to 02:00, which the clock skips that day, so 03:00 is
        // expected.
        const QDateTime rounded = roundToNearestHalfHour(QDateTime(QDate(2024, 3, 31), read, Qt::LocalTime));
        EXPECT_EQ(rounded.toLocalTime(), local(2024, 3, 31, 3, 0)) << read.toString().toStdString();
        // Also checked as an instant: 03:00 summer time is 01:00 UTC, the very moment of the
        // change, 14 minutes after a reading of 01:46.
        EXPECT_EQ(rounded.toSecsSinceEpoch(),
                  QDateTime(QDate(2024, 3, 31), QTime(1, 0), Qt::UTC).toSecsSinceEpoch());
    }
    // 01:45 goes down to 01:30, which exists.
    EXPECT_EQ(roundToNearestHalfHour(local(2024, 3, 31, 1, 45)).toLocalTime(), local(2024, 3, 31, 1, 30));
}

class InSaoPaulo : public ::testing::Test {
private:
    // In Rome the skipped hour begins at 02:00. This zone had it at midnight, where the rounded
    // time has to move to the next date as well as past the gap.
    ScopedTimeZone m_zone{"America/Sao_Paulo"};
};

using AttendanceRoundingGapTest = InSaoPaulo;

TEST_F(AttendanceRoundingGapTest, AGapAtMidnightMovesTheRoundedTimeToTheNextValidOne)
{
    // 4 November 2018 in São Paulo: the clocks jumped from 00:00 to 01:00.
    const QDateTime rounded = roundToNearestHalfHour(local(2018, 11, 3, 23, 50));
    EXPECT_EQ(rounded.toLocalTime().date(), QDate(2018, 11, 4));
    EXPECT_EQ(rounded.toLocalTime().time(), QTime(1, 0));
}

// Builds a row whose rounded times equal those read, so the results do not depend on which of the
// two the rules use. Without a clock-out the shift is open.
TechnicianAttendance shift(QDateTime in, std::optional<QDateTime> out, qint64 breakMinutes = 0)
{
    TechnicianAttendance row;
    row.clockInAt = in;
    row.clockInRounded = in;
    row.clockOutAt = out;
    row.clockOutRounded = out;
    row.breakMinutes = breakMinutes;
    return row;
}

TEST_F(AttendancePremiumsTest, NetMinutesClassesAndPremiumMinutes)
{
    const HolidayCalendar &builtIn = HolidayCalendar::builtIn();
    // Of the fixed holidays it knows only the date given, so 25 December 2025, a Thursday, is an
    // ordinary day in it.
    const HolidayCalendar confirmed = HolidayCalendar::confirmed(QList<QDate>{QDate(2025, 8, 15)});
    // Only the percentages a case needs are set. The others add nothing, which is why the festivo
    // and notturnoFestivo cases below expect 0 premium minutes.
    PremiumRates overtime25;
    overtime25.overtimePercent = 25;
    PremiumRates night30;
    night30.nightPercent = 30;
    night30.nightOvertimePercent = 50;
    // Just under a rounding step: 50 overtime minutes at 24.98 % are 12.49 and give 12, where 25 %
    // makes 12.5 and gives 13.
    PremiumRates overtime2498;
    overtime2498.overtimePercent = 24.98;

    struct Case {
        const char *name;
        TechnicianAttendance shift;
        const HolidayCalendar &calendar;
        PremiumRates rates;
        // Shift length less the break, but not below 0: 60 minutes with a break of 90 give 0. An
        // open shift has no value, which is not the same as 0.
        std::optional<int> net;
        // A shift is notturno from three hours between 22:00 and 05:00 upwards: 02:00-06:00 has
        // exactly three, 21:00-00:00 only two.
        ShiftPremiumCategory category;
        // The class percentage applies to the whole net time up to 480 minutes, the overtime
        // percentage of that class to the rest. So 02:00-06:00 gives 30 % of all 240 minutes, 72,
        // not just of the 180 at night, and 481 minutes give 480 at 30 % plus 1 at 50 %, 144.5,
        // rounded to 145.
        std::optional<int> premium;
    };
    // 12 March 2025 is a Wednesday, 15 March a Saturday.
    const Case cases[] = {
        {"weekday 8-17 with an hour's break", shift(local(2025, 3, 12, 8, 0), local(2025, 3, 12, 17, 0), 60),
         builtIn, overtime25, 480, ShiftPremiumCategory::normale, 0},
        {"weekday 8-17 without break, 25% overtime",
         shift(local(2025, 3, 12, 8, 0), local(2025, 3, 12, 17, 0)), builtIn, overtime25, 540,
         ShiftPremiumCategory::normale, 15},
        {"22:00-01:00 is three night hours", shift(local(2025, 3, 12, 22, 0), local(2025, 3, 13, 1, 0)),
         builtIn, night30, 180, ShiftPremiumCategory::notturno, 54},
        {"22:30-01:00 is not", shift(local(2025, 3, 12, 22, 30), local(2025, 3, 13, 1, 0)), builtIn, night30,
         150, ShiftPremiumCategory::normale, 0},
        {"02:00-06:00 counts 02:00-05:00 only", shift(local(2025, 3, 12, 2, 0), local(2025, 3, 12, 6, 0)),
         builtIn, night30, 240, ShiftPremiumCategory::notturno, 72},
        {"21:00-00:00 counts two night hours", shift(local(2025, 3, 12, 21, 0), local(2025, 3, 13, 0, 0)),
         builtIn, night30, 180, ShiftPremiumCategory::normale, 0},
        {"Saturday 22:00 to Sunday 06:00", shift(local(2025, 3, 15, 22, 0), local(2025, 3, 16, 6, 0)),
         builtIn, night30, 480, ShiftPremiumCategory::notturnoFestivo, 0},
        {"notturno of 300 net minutes at 30%", shift(local(2025, 3, 12, 22, 0), local(2025, 3, 13, 3, 0)),
         builtIn, night30, 300, ShiftPremiumCategory::notturno, 90},
        {"notturno of 481 net minutes", shift(local(2025, 3, 12, 20, 0), local(2025, 3, 13, 5, 0), 59),
         builtIn, night30, 481, ShiftPremiumCategory::notturno, 145}, // 144 + 0.5 rounds away from zero
        {"clock-out in the clock-in's half hour", shift(local(2025, 3, 12, 8, 0), local(2025, 3, 12, 8, 0)),
         builtIn, overtime25, 0, ShiftPremiumCategory::normale, 0},
        {"open shift", shift(local(2025, 3, 12, 8, 0), std::nullopt), builtIn, overtime25, std::nullopt,
         ShiftPremiumCategory::normale, std::nullopt},
        {"break longer than the shift", shift(local(2025, 3, 12, 8, 0), local(2025, 3, 12, 9, 0), 90),
         builtIn, overtime25, 0, ShiftPremiumCategory::normale, 0},
        {"12.5 premium minutes give 13", shift(local(2025, 3, 12, 8, 0), local(2025, 3, 12, 17, 0), 10),
         builtIn, overtime25, 530, ShiftPremiumCategory::normale, 13},
        {"12.49 premium minutes give 12", shift(local(2025, 3, 12, 8, 0), local(2025, 3, 12, 17, 0), 10),
         builtIn, overtime2498, 530, ShiftPremiumCategory::normale, 12},
        {"Easter Monday 2024", shift(local(2024, 4, 1, 8, 0), local(2024, 4, 1, 12, 0)), builtIn, overtime25,
         240, ShiftPremiumCategory::festivo, 0},
        {"26 December", shift(local(2025, 12, 26, 8, 0), local(2025, 12, 26, 12, 0)), builtIn, overtime25,
         240, ShiftPremiumCategory::festivo, 0},
        {"25 December in a calendar that confirmed only 15 August",
         shift(local(2025, 12, 25, 8, 0), local(2025, 12, 25, 12, 0)), confirmed, overtime25, 240,
         ShiftPremiumCategory::normale, 0},
        {"15 August confirmed", shift(local(2025, 8, 15, 8, 0), local(2025, 8, 15, 12, 0)), confirmed,
         overtime25, 240, ShiftPremiumCategory::festivo, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(netWorkedMinutes(c.shift), c.net) << c.name;
        EXPECT_EQ(shiftPremiumCategoryOf(c.shift, c.calendar), c.category) << c.name;
        EXPECT_EQ(premiumMinutesFor(c.shift, c.rates, c.calendar), c.premium) << c.name;
    }
}

TEST_F(AttendancePremiumsTest, HolidayPercentagesAndRatesFromTheSettingsRow)
{
    EXPECT_EQ(PremiumRates::fromSettings(std::nullopt), PremiumRates{});
    CompanyPayrollSetting row;
    // Seven different values, so that two percentages swapped on the way would show in the
    // comparison below.
    row.nightPercent = 1;
    row.holidayPercent = 50;
    row.nightHolidayPercent = 3;
    row.overtimePercent = 4;
    row.nightOvertimePercent = 5;
    row.holidayOvertimePercent = 100;
    row.nightHolidayOvertimePercent = 7;
    const PremiumRates rates = PremiumRates::fromSettings(row);
    EXPECT_EQ(rates, (PremiumRates{1, 50, 3, 4, 5, 100, 7}));
    // Sunday 16 March 2025, 08:00-17:30 without break: 480 × 50 % + 90 × 100 %.
    const TechnicianAttendance sunday = shift(local(2025, 3, 16, 8, 0), local(2025, 3, 16, 17, 30));
    // The Sunday alone makes the shift festivo: of 570 net minutes the first 480 give 240 and the
    // other 90 give 90.
    EXPECT_EQ(premiumMinutesFor(sunday, rates, HolidayCalendar::builtIn()), 330);
    // A percentage that is no number gives no premium rather than a wild one.
    PremiumRates broken;
    // NaN survives multiplication and addition, and converting it to an integer is undefined in
    // C++, so it has to be caught before the result becomes whole minutes.
    broken.holidayPercent = std::nan("");
    EXPECT_EQ(premiumMinutesFor(sunday, broken, HolidayCalendar::builtIn()), 0);
}

} // namespace
