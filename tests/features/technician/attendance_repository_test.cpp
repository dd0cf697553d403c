// The attendance repository on one device: clock-in and clock-out at network
// time with rounding, the one open shift per technician (also against a
// second clock-in started meanwhile), the close-out writes, the history, and
// deleting a shift with its expenses here and in the cloud.
#include "attendance_world.h"

#include "support/scoped_time_zone.h"
#include "support/task_driver.h"

#include <gtest/gtest.h>

namespace {

using namespace field_work_testing;

// The fields are read in the zone in force at the call, so a test that fixes the zone has to do so
// before it builds its first time.
QDateTime local(int y, int mo, int d, int h, int mi, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
}

TEST(AttendanceRepositoryTest, ClockInStoresTheReadAndTheRoundedTimeAndRefusesASecondShift)
{
    const ScopedTimeZone rome("Europe/Rome");
    AttendanceWorld world;
    world.time->time = local(2025, 3, 12, 8, 10, 42);
    const TechnicianAttendance shift =
        awaitTask(world.attendance->clockIn(kCompany, kTechnicianId, QStringLiteral("Luca Verdi")));
    EXPECT_EQ(shift.companyCode, kCompany);
    EXPECT_EQ(shift.technicianId, kTechnicianId);
    EXPECT_EQ(shift.technicianName, QStringLiteral("Luca Verdi"));
    // The time read keeps its seconds, while the rounded one drops them: 10 minutes past the hour
    // is nearer to 08:00 than to 08:30.
    EXPECT_EQ(shift.clockInAt, local(2025, 3, 12, 8, 10, 42));
    EXPECT_EQ(shift.clockInRounded, local(2025, 3, 12, 8, 0));
    EXPECT_FALSE(shift.clockOutRounded);
    EXPECT_EQ(shift.breakMinutes, 0);
    EXPECT_TRUE(world.waitForPush(QStringLiteral("technician_attendances"), shift.id));

    // Caught by hand rather than with EXPECT_THROW, because the message is checked too: it has to
    // carry the id of the shift that is still open.
    try {
        awaitTask(world.attendance->clockIn(kCompany, kTechnicianId, QStringLiteral("Luca Verdi")));
        ADD_FAILURE() << "a second clock-in was accepted";
    } catch (const OpenShiftExistsError &error) {
        EXPECT_EQ(QString::fromStdString(error.what()),
                  QStringLiteral("Il tecnico ha già un turno aperto (#%1).").arg(shift.id));
    }
    EXPECT_EQ(world.shifts().size(), 1);
    EXPECT_EQ(world.time->calls, 1); // refused before the time was asked

    // Another technician clocks in on his own.
    awaitTask(world.attendance->clockIn(kCompany, kOtherTechnicianId, QStringLiteral("Anna Neri")));
    EXPECT_EQ(world.shifts().size(), 2);
}

TEST(AttendanceRepositoryTest, AClockInStartedDuringTheFirstFailsAndWritesNothing)
{
    AttendanceWorld world;
    // While held, the fake time answers nobody until release(), so both clock-ins get past the
    // early check for an open shift before a row exists. One of them can then be refused only
    // later, around the write.
    world.time->hold = true;
    const auto first =
        task_driver::start(world.attendance->clockIn(kCompany, kTechnicianId, QStringLiteral("L")));
    const auto second =
        task_driver::start(world.attendance->clockIn(kCompany, kTechnicianId, QStringLiteral("L")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.time->calls == 2; }, 5000)); // both wait for the time
    world.time->release();
    ASSERT_TRUE(task_driver::runUntilDone(*first, 5000));
    ASSERT_TRUE(task_driver::runUntilDone(*second, 5000));
    // Which of the two wins is left open: one error is expected, from either task, and its type is
    // checked below.
    const int failures = (first->error ? 1 : 0) + (second->error ? 1 : 0);
    EXPECT_EQ(failures, 1);
    const auto error = first->error ? first->error : second->error;
    EXPECT_THROW(std::rethrow_exception(error), OpenShiftExistsError);
    EXPECT_EQ(world.shifts().size(), 1);
}

TEST(AttendanceRepositoryTest, ClockOutClosesOnlyTheCallersOpenShift)
{
    const ScopedTimeZone rome("Europe/Rome");
    AttendanceWorld world;
    // An open shift, as no end is given. It is put in place without queueing a push, which the
    // empty queue expected below depends on.
    const qint64 id = world.addShift(kTechnicianId, local(2025, 3, 12, 8, 0));
    world.time->time = local(2025, 3, 12, 17, 16, 3);

    // Not the caller's shift: nothing is written, the row comes back as stored.
    const TechnicianAttendance untouched = awaitTask(world.attendance->clockOut(id, kOtherTechnicianId));
    EXPECT_FALSE(untouched.clockOutRounded);
    EXPECT_TRUE(world.queuedPushes(QStringLiteral("technician_attendances")).isEmpty());

    // Now the shift's own technician: 17:16:03 is past the quarter hour and goes up to 17:30,
    // while the clock-in stays as it was.
    const TechnicianAttendance closed = awaitTask(world.attendance->clockOut(id, kTechnicianId));
    EXPECT_EQ(closed.clockOutAt, std::optional(local(2025, 3, 12, 17, 16, 3)));
    EXPECT_EQ(closed.clockOutRounded, std::optional(local(2025, 3, 12, 17, 30)));
    EXPECT_EQ(closed.clockInRounded, local(2025, 3, 12, 8, 0));
    EXPECT_TRUE(world.waitForPush(QStringLiteral("technician_attendances"), id));

    // A second clock-out of the closed shift changes nothing.
    world.time->time = local(2025, 3, 12, 19, 0);
    // With the fake time now at 19:00, a clock-out written again would show 19:00 instead of
    // 17:30.
    EXPECT_EQ(awaitTask(world.attendance->clockOut(id, kTechnicianId)).clockOutRounded,
              closed.clockOutRounded);
}

TEST(AttendanceRepositoryTest, CloseOutWritesAreStoredAndPushed)
{
    AttendanceWorld world;
    // The shift is already closed: break and expenses are stored after the clock-out, so neither
    // write may require an open shift.
    const qint64 id = world.addShift(kTechnicianId, local(2025, 3, 12, 8, 0), local(2025, 3, 12, 17, 0));
    awaitTask(world.attendance->setBreakMinutes(id, 90));
    awaitTask(world.attendance->addExpense(id, kCompany, kTechnicianId, 12.5, QStringLiteral("Pranzo")));
    awaitTask(world.attendance->addExpense(id, kCompany, kTechnicianId, 3, std::nullopt));
    EXPECT_EQ(world.rowById<TechnicianAttendancesTable>(id).breakMinutes, 90);
    const QList<TechnicianExpense> expenses = world.expenses();
    ASSERT_EQ(expenses.size(), 2);
    for (const TechnicianExpense &expense : expenses) {
        EXPECT_EQ(expense.attendanceId, id);
        EXPECT_EQ(expense.companyCode, kCompany);
        EXPECT_EQ(expense.technicianId, kTechnicianId);
        EXPECT_FALSE(expense.reimbursed);
        EXPECT_TRUE(world.waitForPush(QStringLiteral("technician_expenses"), expense.id));
    }
    // Amount and description are compared as pairs and without regard to order, so a description
    // stored with the wrong expense would show. Both amounts are exact in binary, so comparing
    // them with == holds.
    QList<std::pair<double, std::optional<QString>>> stored;
    for (const TechnicianExpense &expense : expenses) {
        stored.append({expense.amount, expense.description});
    }
    EXPECT_TRUE(stored.contains(std::pair<double, std::optional<QString>>{12.5, QStringLiteral("Pranzo")}));
    EXPECT_TRUE(stored.contains(std::pair<double, std::optional<QString>>{3.0, std::nullopt}));
    // Waits first, because looking up an id that is not queued yet gives an empty object, whose
    // break_minutes would read as 0.
    EXPECT_TRUE(world.waitForPush(QStringLiteral("technician_attendances"), id));
    EXPECT_EQ(
        world.queuedPushes(QStringLiteral("technician_attendances")).value(id).value("break_minutes").toInt(),
        90);
}

TEST(AttendanceRepositoryTest, WatchesTheOpenShiftAndTheLastThirtyShifts)
{
    AttendanceWorld world;
    const QDateTime start = local(2025, 1, 1, 8, 0);
    // With the open shift below the technician has 32 shifts, two more than the limit of 30. Days
    // 0 and 1 therefore drop out, and the oldest one left is that of day 2.
    for (int day = 0; day < 31; ++day) {
        world.addShift(kTechnicianId, start.addDays(day), start.addDays(day).addSecs(8 * 3600));
    }
    const qint64 open = world.addShift(kTechnicianId, start.addDays(40));
    // The newest clock-in of all, at day 50, but another technician's: without the filter by
    // technician it would come first in the history.
    world.addShift(kOtherTechnicianId, start.addDays(50));

    std::optional<QList<TechnicianAttendance>> history;
    const Subscription historyWatch =
        world.attendance->watchHistory(kTechnicianId).listen([&](const QList<TechnicianAttendance> &rows) {
            history = rows;
        });
    // Two levels: the outer optional says whether the watch has delivered anything, the inner one
    // whether a shift is open. A single level could not tell "no answer yet" from "no open shift".
    std::optional<std::optional<TechnicianAttendance>> openShift;
    const Subscription openWatch =
        world.attendance->watchOpenShift(kTechnicianId)
            .listen([&](const std::optional<TechnicianAttendance> &row) { openShift = row; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return history && openShift; }, 5000));
    ASSERT_EQ(history->size(), AttendanceRepository::kHistoryLimit);
    EXPECT_EQ(history->first().id, open); // newest clock-in first, open shifts among them
    EXPECT_EQ(history->last().clockInRounded, start.addDays(2));
    ASSERT_TRUE(openShift->has_value());
    EXPECT_EQ((*openShift)->id, open);

    world.time->time = start.addDays(40).addSecs(3600);
    awaitTask(world.attendance->clockOut(open, kTechnicianId));
    // The same subscription has to deliver again after the clock-out, this time without a shift.
    // The outer optional is known to be filled from the wait above.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !openShift->has_value(); }, 5000));
}

TEST(AttendanceRepositoryTest, DeletingAShiftTakesItsExpensesHereAndInTheCloud)
{
    AttendanceWorld world;
    const qint64 mine = world.addShift(kTechnicianId, local(2025, 3, 12, 8, 0), local(2025, 3, 12, 17, 0));
    const qint64 theirs =
        world.addShift(kOtherTechnicianId, local(2025, 3, 12, 8, 0), local(2025, 3, 12, 17, 0));
    awaitTask(world.attendance->addExpense(mine, kCompany, kTechnicianId, 10, std::nullopt));
    awaitTask(world.attendance->addExpense(mine, kCompany, kTechnicianId, 20, std::nullopt));
    awaitTask(world.attendance->addExpense(theirs, kCompany, kOtherTechnicianId, 30, std::nullopt));

    // Another technician's shift: nothing happens.
    awaitTask(world.attendance->deleteShift(theirs, kTechnicianId));
    // The shift id alone is not enough to delete: the technician has to match too, and when he
    // does not, the expenses stay along with the shift.
    EXPECT_EQ(world.shifts().size(), 2);
    EXPECT_EQ(world.expenses().size(), 3);

    // The ids are collected before the deletion, since afterwards the rows are gone and nothing
    // here would tell which expenses belonged to the shift.
    const QList<qint64> myExpenses = [&] {
        QList<qint64> ids;
        for (const TechnicianExpense &e : world.expenses()) {
            if (e.attendanceId == mine) {
                ids.append(e.id);
            }
        }
        return ids;
    }();
    awaitTask(world.attendance->deleteShift(mine, kTechnicianId));
    ASSERT_EQ(world.shifts().size(), 1);
    EXPECT_EQ(world.shifts().first().id, theirs);
    ASSERT_EQ(world.expenses().size(), 1);
    EXPECT_EQ(world.expenses().first().attendanceId, theirs);
    // The backend cannot be reached: the cloud deletions wait in the queue.
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.queuedDeletions().size() == 3; }, 5000));
    // Table and id go together, since an id alone would not say which table the row was in. The
    // queue holds three entries, one shift and two expenses, so finding all three pairs also shows
    // that nothing else was queued.
    QList<std::pair<QString, qint64>> deletions;
    for (const PendingDeletion &deletion : world.queuedDeletions()) {
        EXPECT_EQ(deletion.companyCode, kCompany);
        deletions.append({deletion.targetTableName, deletion.remoteRecordId});
    }
    EXPECT_TRUE(
        deletions.contains(std::pair<QString, qint64>{QStringLiteral("technician_attendances"), mine}));
    for (qint64 id : myExpenses) {
        EXPECT_TRUE(
            deletions.contains(std::pair<QString, qint64>{QStringLiteral("technician_expenses"), id}));
    }
}

} // namespace
