// The month grid that the office and the technician calendars share: six
// weeks from the Monday on or before the first of the month, the grouping of
// interventions into its day cells, the one line of a chip and the colour of
// an approval status. Every day is a calendar day (local midnight to the next
// local midnight), so a daylight-saving change moves no intervention to
// another cell.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/i18n/app_dates.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>

namespace month_grid {

// Days a month grid shows: six weeks of seven.
inline constexpr int kGridDays = 42;
// Chips a day cell shows before the "more" line.
inline constexpr int kChipLimit = 3;
// Chips a narrow day cell (a phone's month) shows, each with the time over
// the client, before its "more" line.
inline constexpr int kNarrowChipLimit = 1;

// The first day of the month `date` lies in.
QDate firstOfMonth(QDate date);
// The Monday on or before the first of the month.
QDate gridStart(QDate month);
// Local midnight of the day after the last grid day: the end (exclusive) of
// what the grid shows.
QDateTime gridEnd(QDate month);

// One cell of the grid.
struct DayCell {
    QDate date;
    bool inMonth = false;
    bool isToday = false;
    // By time, earliest first.
    QList<Intervention> interventions{};
};

// The 42 cells of the month, each with the interventions scheduled on its
// local calendar day; interventions without a time or outside the grid are
// left out. The list is grouped once, in one pass.
QList<DayCell> monthCells(QDate month, QDate today, const QList<Intervention> &interventions);

// A chip: the time, a blank and the client name; the name alone without a
// time.
QString chipText(const AppDates &dates, const Intervention &intervention);

// The cells as the month views show them: {date (ISO), day, inMonth,
// isToday, chips: [{id, text, time, client, color}] (the first kChipLimit
// of the day; time and client apart for a chip too narrow for one line),
// moreText (moreText(the others) when the day has more, else empty),
// narrowMoreText (the same beyond kNarrowChipLimit)}.
QVariantList cellsForView(const QList<DayCell> &cells, const AppDates &dates,
                          const std::function<QString(int hidden)> &moreText);

// The colour of an approval status wherever a report's or a campaign's
// status shows (calendar chips, report tiles, campaign pills, the client's
// history): not submitted dark navy, pending orange, approved green.
QColor approvalStatusColor(ReportApprovalStatus status);

} // namespace month_grid
