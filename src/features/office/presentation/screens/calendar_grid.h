// The calendar's day arithmetic, kept apart from the views so that it can be
// checked on its own: the six weeks a month shows and the grouping of
// interventions into day cells (the month grid it shares with the
// technician's calendar, shared/widgets/month_grid.h), the range the calendar
// and a day watch, the day a drop moves an intervention to, and the times the
// scheduling dialog proposes. Every day is a calendar day (local midnight to
// the next local midnight), so a daylight-saving change moves no
// intervention to another cell.
#pragma once

#include "core/database/tables/database_tables.h"
#include "features/office/presentation/providers/office_providers.h"
#include "shared/widgets/month_grid.h"

#include <QDate>
#include <QDateTime>
#include <QList>

#include <optional>

namespace calendar_grid {

using month_grid::cellsForView;
using month_grid::DayCell;
using month_grid::firstOfMonth;
using month_grid::gridStart;
using month_grid::kChipLimit;
using month_grid::kGridDays;
using month_grid::monthCells;

// What the month grid watches: from local midnight of the grid start to
// local midnight 42 calendar days later.
DateRange monthRange(QDate month);
// One calendar day: its local midnight to the next local midnight.
DateRange dayRange(QDate day);

// Where a drop on `day` moves the intervention: that day at its hour and
// minute (seconds dropped); none when it has no time or already lies on that
// day.
std::optional<QDateTime> rescheduledTo(const Intervention &intervention, QDate day);

// The time the new-intervention button proposes: the next full hour after
// `now` (at 23:xx, midnight of the next day).
QDateTime nextFullHour(const QDateTime &now);
// The time a day's "new on this day" proposes: 09:00 of that day.
QDateTime morningOf(QDate day);
// A day at a wall-clock time, seconds zero.
QDateTime atTime(QDate day, int hour, int minute);

} // namespace calendar_grid
