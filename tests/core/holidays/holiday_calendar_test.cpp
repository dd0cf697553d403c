// The holiday calendar: the built-in Italian days with Easter Monday, the
// confirmed mode, and the provider's choice between them.
#include "core/holidays/holiday_calendar.h"
#include "core/holidays/holiday_calendar_provider.h"

#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

namespace {

TEST(HolidayCalendarTest, BuiltInCalendarKnowsTheItalianHolidays)
{
    const ScopedTimeZone rome("Europe/Rome");
    struct Case {
        QDate date;
        bool holiday;
    };
    const Case cases[] = {
        {QDate(2024, 4, 1), true},   // Easter Monday, the day after summer time began
        {QDate(2024, 3, 31), true},  // Easter Sunday (a Sunday)
        {QDate(2024, 4, 2), false},  // the Tuesday after
        {QDate(2025, 4, 21), true},  // Easter Monday 2025
        {QDate(2026, 4, 6), true},   // Easter Monday 2026
        {QDate(2025, 12, 26), true}, // Santo Stefano
        {QDate(2025, 12, 25), true}, // Christmas
        {QDate(2026, 1, 6), true},   // Epiphany
        {QDate(2025, 6, 2), true},   // Republic Day
        {QDate(2025, 3, 19), false}, // Saint Joseph, not national
        {QDate(2025, 6, 30), false}, // a Monday
        {QDate(2026, 6, 29), false}, // Saints Peter and Paul, a Monday: not national
        {QDate(2025, 6, 29), true},  // the same date in 2025 is a Sunday
    };
    const HolidayCalendar &calendar = HolidayCalendar::builtIn();
    for (const Case &c : cases) {
        EXPECT_EQ(calendar.isHoliday(c.date), c.holiday) << c.date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(isItalianHoliday(c.date), c.holiday) << c.date.toString(Qt::ISODate).toStdString();
    }
    EXPECT_EQ(easterSunday(2024), QDate(2024, 3, 31));
    EXPECT_EQ(easterSunday(2025), QDate(2025, 4, 20));
    EXPECT_EQ(easterSunday(2026), QDate(2026, 4, 5));
}

TEST(HolidayCalendarTest, ConfirmedCalendarCountsOnlyItsDatesAndSundays)
{
    const QList<QDateTime> dates{QDateTime(QDate(2025, 8, 15), QTime(0, 0)),
                                 QDateTime(QDate(2025, 8, 15), QTime(0, 0)),
                                 QDateTime(QDate(2025, 11, 4), QTime(0, 0))};
    const HolidayCalendar calendar = HolidayCalendar::confirmed(dates);
    EXPECT_FALSE(calendar.usesBuiltIn());
    EXPECT_EQ(calendar.confirmedKeys(), (QSet<qint64>{20250815, 20251104}));
    EXPECT_TRUE(calendar.isHoliday(QDate(2025, 8, 15)));
    EXPECT_TRUE(calendar.isHoliday(QDate(2025, 11, 4)));
    EXPECT_FALSE(calendar.isHoliday(QDate(2025, 12, 25))); // no longer, unless confirmed
    EXPECT_TRUE(calendar.isHoliday(QDate(2025, 12, 28)));  // a Sunday always is
    EXPECT_TRUE(calendar.isHoliday(QDateTime(QDate(2025, 8, 15), QTime(23, 59))));
    EXPECT_EQ(HolidayCalendar::dayKey(QDate(2025, 12, 25)), 20251225);
}

CompanyHoliday holiday(QDate date, HolidayStatus status)
{
    CompanyHoliday row;
    row.date = QDateTime(date, QTime(0, 0));
    row.status = status;
    return row;
}

TEST(HolidayCalendarTest, ProviderChoosesConfirmedModeOnlyWithAConfirmedRow)
{
    using Rows = AsyncValue<QList<CompanyHoliday>>;
    EXPECT_TRUE(holidayCalendarOf(Rows::loading()).usesBuiltIn());
    EXPECT_TRUE(
        holidayCalendarOf(Rows::error(std::make_exception_ptr(std::runtime_error("x")))).usesBuiltIn());
    EXPECT_TRUE(holidayCalendarOf(Rows::data({})).usesBuiltIn());
    EXPECT_TRUE(holidayCalendarOf(Rows::data({holiday(QDate(2025, 8, 15), HolidayStatus::proposed),
                                              holiday(QDate(2025, 11, 4), HolidayStatus::rejected)}))
                    .usesBuiltIn());

    const HolidayCalendar confirmed =
        holidayCalendarOf(Rows::data({holiday(QDate(2025, 8, 15), HolidayStatus::confirmed),
                                      holiday(QDate(2025, 11, 4), HolidayStatus::rejected)}));
    EXPECT_FALSE(confirmed.usesBuiltIn());
    EXPECT_EQ(confirmed.confirmedKeys(), QSet<qint64>{20250815});
}

} // namespace
