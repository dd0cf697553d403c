// The date picker's window, its month grid and its navigation.
#include "shared/widgets/date_picker_model.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The tests check how DatePickerModel turns the first, last and initial day into a window of
// selectable days, a month grid and limits for moving by month. Days go in and out of the model as
// ISO texts, while the static helpers and setToday() take QDate values. The window rules the rest:
// it stretches to hold an initial day outside the bounds, keeps the fallback to today inside, ends
// the month navigation, and makes select() ignore a day beyond it.
QDate d(int y, int m, int day)
{
    return QDate(y, m, day);
}

TEST(DatePickerModelTest, WindowTakesInAnInitialDayOutsideTheBounds)
{
    struct Case {
        const char *name;
        QDate first, last, initial;
        DateWindow expected;
    };
    // Only the side that the initial day lies beyond moves: 4 March 1995 replaces a first day of 1
    // January 2000, and the last day stays. A last day before the first shrinks the window to the
    // first day alone, and invalid bounds give way to kOpenFirst and kOpenLast.
    const Case cases[] = {
        {"inside", d(2020, 1, 1), d(2030, 1, 1), d(2025, 6, 1), {d(2020, 1, 1), d(2030, 1, 1)}},
        {"before the first day", d(2000, 1, 1), d(2030, 1, 1), d(1995, 3, 4), {d(1995, 3, 4), d(2030, 1, 1)}},
        {"after the last day", d(2020, 1, 1), d(2026, 1, 1), d(2031, 2, 28), {d(2020, 1, 1), d(2031, 2, 28)}},
        {"on the bounds", d(2020, 1, 1), d(2030, 1, 1), d(2030, 1, 1), {d(2020, 1, 1), d(2030, 1, 1)}},
        {"no initial day", d(2020, 1, 1), d(2030, 1, 1), QDate(), {d(2020, 1, 1), d(2030, 1, 1)}},
        {"last before first", d(2020, 1, 1), d(2019, 1, 1), QDate(), {d(2020, 1, 1), d(2020, 1, 1)}},
        {"open sides",
         QDate(),
         QDate(),
         d(2025, 6, 1),
         {DatePickerModel::kOpenFirst, DatePickerModel::kOpenLast}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DatePickerModel::widenedWindow(c.first, c.last, c.initial), c.expected) << c.name;
    }
}

TEST(DatePickerModelTest, OpensOnAStoredDayOutsideTheBoundsAndKeepsIt)
{
    // A hire date before the form's first selectable day.
    DatePickerModel picker;
    picker.setFirstDate(QStringLiteral("2000-01-01"));
    picker.setLastDate(QStringLiteral("2026-12-31"));
    picker.setInitialDate(QStringLiteral("1998-05-20"));
    EXPECT_EQ(picker.selectedDate(), QStringLiteral("1998-05-20"));
    EXPECT_EQ(picker.windowFirst(), QStringLiteral("1998-05-20"));
    EXPECT_EQ(picker.windowLast(), QStringLiteral("2026-12-31"));
    // The window begins on 20 May 1998, so no month before the one shown has a selectable day.
    EXPECT_FALSE(picker.canShowPrevious());
    // The stored day is enabled and selected in its month's grid.
    const QVariantList days = picker.days();
    const auto cell = std::find_if(days.begin(), days.end(), [](const QVariant &v) {
        return v.toMap().value(QStringLiteral("date")) == QStringLiteral("1998-05-20");
    });
    // Ends the test when the cell is missing, because the checks below dereference the iterator.
    ASSERT_NE(cell, days.end());
    EXPECT_TRUE(cell->toMap().value(QStringLiteral("enabled")).toBool());
    EXPECT_TRUE(cell->toMap().value(QStringLiteral("selected")).toBool());
    // Days before it are not.
    picker.select(QStringLiteral("1998-05-19"));
    EXPECT_EQ(picker.selectedDate(), QStringLiteral("1998-05-20"));
}

TEST(DatePickerModelTest, WithoutAnInitialDayStartsOnTodayKeptInsideTheWindow)
{
    DatePickerModel picker;
    picker.setToday(d(2026, 3, 14));
    picker.setFirstDate(QStringLiteral("2020-01-01"));
    picker.setLastDate(QStringLiteral("2025-12-31"));
    EXPECT_EQ(picker.selectedDate(), QStringLiteral("2025-12-31"));
    // The fallback is worked out anew when the bounds change: 14 March 2026 was cut to 31 December
    // 2025, and with the later bound it is today again, so the cut day must not stick.
    picker.setLastDate(QStringLiteral("2030-01-01"));
    EXPECT_EQ(picker.selectedDate(), QStringLiteral("2026-03-14"));
}

TEST(DatePickerModelTest, GridHasSixWeeksFromMondayAndMonthsStayInTheWindow)
{
    // 1 March 2026 is a Sunday: the grid starts on Monday 23 February.
    EXPECT_EQ(DatePickerModel::gridStart(d(2026, 3, 14)), d(2026, 2, 23));
    // 1 June 2026 is a Monday: the grid starts on it.
    EXPECT_EQ(DatePickerModel::gridStart(d(2026, 6, 30)), d(2026, 6, 1));

    DatePickerModel picker;
    picker.setLocaleName(QStringLiteral("it"));
    picker.setFirstDate(QStringLiteral("2026-02-10"));
    picker.setLastDate(QStringLiteral("2026-04-05"));
    picker.setInitialDate(QStringLiteral("2026-03-14"));
    const QVariantList days = picker.days();
    // Six rows of seven cells, counted from Monday 23 February, which puts Sunday 1 March at index
    // 6.
    ASSERT_EQ(days.size(), 42);
    EXPECT_EQ(days[0].toMap().value(QStringLiteral("day")).toInt(), 0); // 23 February: outside March
    EXPECT_EQ(days[6].toMap().value(QStringLiteral("date")).toString(), QStringLiteral("2026-03-01"));
    EXPECT_EQ(picker.weekdays().size(), 7);
    EXPECT_EQ(picker.monthTitle(), QStringLiteral("Marzo 2026"));

    QSignalSpy changed(&picker, &DatePickerModel::changed);
    picker.showPreviousMonth();
    EXPECT_FALSE(picker.canShowPrevious());
    picker.showPreviousMonth(); // nothing before February
    // The first call moved to February and signalled once; the second changed nothing and must
    // stay silent.
    EXPECT_EQ(changed.count(), 1);
    // 9 February lies before the window, 10 February is its first day.
    picker.select(QStringLiteral("2026-02-09"));
    EXPECT_EQ(picker.selectedDate(), QStringLiteral("2026-03-14"));
    picker.select(QStringLiteral("2026-02-10"));
    EXPECT_EQ(picker.selectedDate(), QStringLiteral("2026-02-10"));
    // From February to March to April, the month of the last day, 5 April, where going forward
    // ends.
    picker.showNextMonth();
    picker.showNextMonth();
    EXPECT_FALSE(picker.canShowNext());
    // reset() goes back to the initial day.
    picker.reset();
    EXPECT_EQ(picker.selectedDate(), QStringLiteral("2026-03-14"));
    EXPECT_TRUE(picker.selectedText().startsWith(QStringLiteral("Sabato")));
}

} // namespace
