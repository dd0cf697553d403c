// Day counts and states of the vehicle deadline chips.
#include "features/office/presentation/widgets/deadline_chip_state.h"

#include <cstdlib>

namespace {

// The most whole calendar days that can be stepped from `from` in the
// direction of `to` without passing it (`to` at or after `from` when
// `forward`, at or before it otherwise).
qint64 wholeDaysToward(const QDateTime &from, const QDateTime &to, bool forward)
{
    const int step = forward ? 1 : -1;
    // The distance in calendar dates is at most one off the answer.
    qint64 days = std::abs(from.date().daysTo(to.date()));
    const auto reaches = [&](qint64 count) {
        const QDateTime stepped = from.addDays(step * count);
        return forward ? stepped <= to : stepped >= to;
    };
    while (days > 0 && !reaches(days)) {
        --days;
    }
    while (reaches(days + 1)) {
        ++days;
    }
    return days;
}

} // namespace

qint64 deadlineDayCount(const QDateTime &deadline, const QDateTime &now)
{
    const QDateTime localDeadline = deadline.toLocalTime();
    const QDateTime localNow = now.toLocalTime();
    if (localDeadline >= localNow) {
        return wholeDaysToward(localNow, localDeadline, true);
    }
    return -wholeDaysToward(localNow, localDeadline, false);
}

DeadlineChipState deadlineChipState(const std::optional<QDateTime> &deadline, const QDateTime &now)
{
    if (!deadline || !deadline->isValid()) {
        return DeadlineChipState::notSet;
    }
    const qint64 days = deadlineDayCount(*deadline, now);
    if (days < 0) {
        return DeadlineChipState::expired;
    }
    return days <= 30 ? DeadlineChipState::dueSoon : DeadlineChipState::ok;
}

QString deadlineChipStateName(DeadlineChipState state)
{
    switch (state) {
    case DeadlineChipState::notSet:
        return QStringLiteral("notSet");
    case DeadlineChipState::expired:
        return QStringLiteral("expired");
    case DeadlineChipState::dueSoon:
        return QStringLiteral("dueSoon");
    case DeadlineChipState::ok:
        return QStringLiteral("ok");
    }
    return QStringLiteral("notSet");
}
