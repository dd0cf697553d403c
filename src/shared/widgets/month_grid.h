// The month grid that the office and the technician calendars share: six
// weeks from the Monday on or before the first of the month, the grouping of
// interventions into its day cells, what a chip shows at a cell's width and
// the colour of an approval status. Every day is a calendar day (local midnight to the next
// local midnight), so a daylight-saving change moves no intervention to
// another cell.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/i18n/app_dates.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>

namespace month_grid {

// Days a month grid shows: six weeks of seven.
inline constexpr int kGridDays = 42;
// Chips a day cell shows before the "more" line.
inline constexpr int kChipLimit = 3;
// A day cell narrower than this is a narrow one (a phone's month): it shows
// kNarrowChipLimit chips, each with the client alone on up to kNarrowChipLines
// lines (the day's sheet tells the time), then its "more" line. A wider cell
// shows up to kChipLimit chips of one line, the time before the client.
inline constexpr qreal kNarrowCellWidth = 102;
// Chips a narrow day cell shows before its "more" line.
inline constexpr int kNarrowChipLimit = 1;
// Lines the client of a narrow cell's chip takes at the most.
inline constexpr int kNarrowChipLines = 2;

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

// Whether a day cell of `cellWidth` is a narrow one.
bool isNarrowCell(qreal cellWidth);
// The chips a day cell of `count` interventions shows: kNarrowChipLimit in a
// narrow cell; else up to kChipLimit, fewer (one at the least) where those
// of `chipStep` each and, with any left over, the line of the others
// (`moreHeight`) would not fit the `room` under the day's number.
int chipsShown(qreal cellWidth, qreal room, qreal chipStep, qreal moreHeight, int count);

// The client of a narrow cell's chip as a text of `font` shows it in a box of
// `width` by `height`: its words on as many lines as the height holds (one
// at the least, kNarrowChipLines at the most), joined by line feeds and
// broken between words only. A word wider than a line ends in an ellipsis,
// as does the last line when words are left over. The widths are those of a
// Qt Quick text of the font.
QString narrowChipText(const QString &client, const QFont &font, qreal width, qreal height);

// The cells as the month views show them: {date (ISO), day, inMonth,
// isToday, count (of the day's interventions), chips: [{id, text, time,
// client, color}] (the first kChipLimit of the day; time and client apart, a
// narrow cell's chip shows the client), moreText (moreText(the others) when
// the day has more, else empty), narrowMoreText (the same beyond
// kNarrowChipLimit), moreTexts (the same beyond 0 to kChipLimit chips)}.
QVariantList cellsForView(const QList<DayCell> &cells, const AppDates &dates,
                          const std::function<QString(int hidden)> &moreText);

// The colour of an approval status wherever a report's or a campaign's
// status shows (calendar chips, report tiles, campaign pills, the client's
// history): not submitted dark navy, pending orange, approved green.
QColor approvalStatusColor(ReportApprovalStatus status);

} // namespace month_grid
