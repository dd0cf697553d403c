// How close a vehicle deadline is, for the colour of its chip: the whole
// calendar days from now to the deadline (negative once it has passed) and
// the state that count gives. Pure functions of the deadline and the instant.
#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

enum class DeadlineChipState {
    notSet,  // no deadline: grey
    expired, // day count below 0: red
    dueSoon, // day count 0 to 30: orange
    ok,      // day count above 30: green
};

// The whole days from `now` to `deadline`, truncated toward zero. A day is a
// step on the calendar with the local clock time kept (QDateTime::addDays),
// so across a daylight-saving change a day is 23 or 25 hours of elapsed time
// and the count still changes at the deadline's clock time.
qint64 deadlineDayCount(const QDateTime &deadline, const QDateTime &now);

DeadlineChipState deadlineChipState(const std::optional<QDateTime> &deadline, const QDateTime &now);

// The name QML reads: "notSet", "expired", "dueSoon", "ok".
QString deadlineChipStateName(DeadlineChipState state);
