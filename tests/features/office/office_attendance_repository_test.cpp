// OfficeAttendanceRepositoryImpl over a local database with the cloud out of
// reach: the period bounds of shifts (rounded clock-in) and expenses
// (recording time), the company filter, and the reimbursement mark with its
// push.
#include "core/database/sync_id.h"
#include "features/office/data/repositories/office_attendance_repository_impl.h"
#include "office_repository_fixture.h"
#include "support/fake_clock.h"

using namespace office_testing;

namespace {

// The two bounds enclose March 2026. The start belongs to the period and the end does not, so a
// row at midnight on the first of April falls into the next one.
const QDateTime kFrom(QDate(2026, 3, 1), QTime(0, 0));
const QDateTime kTo(QDate(2026, 4, 1), QTime(0, 0));

// Shifts and expenses are inserted straight into the database, with times placed on or near the
// bounds, and then read through the repository's streams. The ids returned by the helpers are what
// the tests compare, so one list shows both which rows were let through and in which order.
class OfficeAttendanceRepositoryTest : public OfficeRepositoryTest {
protected:
    // The exact and the rounded clock-in are the same here, so a test sets the place of a shift in
    // the period with a single time.
    qint64 addShift(const QString &company, const QDateTime &clockInRounded)
    {
        // The id is drawn before the insert, so it can be returned without reading the row back.
        const TechnicianAttendance shift{.id = SyncId::next(),
                                         .companyCode = company,
                                         .technicianId = 7,
                                         .technicianName = QStringLiteral("Mario Rossi"),
                                         .clockInAt = clockInRounded,
                                         .clockInRounded = clockInRounded,
                                         .createdAt = clockInRounded};
        awaitTask(database->insert(shift));
        return shift.id;
    }
    // The shift matters to one test only; the others leave it at 1, as the period of an expense
    // depends on createdAt.
    qint64 addExpense(const QString &company, const QDateTime &createdAt, qint64 attendanceId = 1)
    {
        const TechnicianExpense expense{.id = SyncId::next(),
                                        .companyCode = company,
                                        .attendanceId = attendanceId,
                                        .technicianId = 7,
                                        .amount = 12.5,
                                        .createdAt = createdAt};
        awaitTask(database->insert(expense));
        return expense.id;
    }
    // Takes the ids from the first list the stream delivers and keeps their order.
    template <typename Row> QList<qint64> firstIds(const Stream<QList<Row>> &stream)
    {
        StreamRecorder<QList<Row>> recorder(stream);
        EXPECT_TRUE(recorder.waitForCount(1));
        QList<qint64> ids;
        // If no list arrived, value(0) gives an empty one, so the helper returns no ids after the
        // failed expectation instead of reading out of range.
        for (const Row &row : recorder.values.value(0)) {
            ids << row.id;
        }
        return ids;
    }

    std::shared_ptr<OfficeAttendanceRepositoryImpl> repo =
        std::make_shared<OfficeAttendanceRepositoryImpl>(database, cloud);
};

} // namespace

TEST_F(OfficeAttendanceRepositoryTest, ShiftsBelongToThePeriodOfTheirRoundedClockInAndToTheirCompany)
{
    const qint64 atFrom = addShift(kCompany, kFrom);
    // Half an hour before the end is 23:30 on the last of March, still inside the period.
    const qint64 lastEvening = addShift(kCompany, kTo.addSecs(-30 * 60));
    addShift(kCompany, kTo);                              // at the end: the next period's
    addShift(kCompany, kFrom.addSecs(-30 * 60));          // the evening before
    addShift(QStringLiteral("OTHER"), kFrom.addDays(3));  // another company, same technician id
    EXPECT_EQ(firstIds(repo->watchAttendances(kCompany, kFrom, kTo)), (QList<qint64>{lastEvening, atFrom}))
        << "newest clock-in first";
}

TEST_F(OfficeAttendanceRepositoryTest, ExpensesBelongToThePeriodInWhichTheyWereRecorded)
{
    // Recorded on the first of the month for a shift of the month before.
    const qint64 shiftOfFebruary = addShift(kCompany, kFrom.addDays(-1));
    const qint64 firstDay = addExpense(kCompany, kFrom.addSecs(9 * 3600), shiftOfFebruary);
    const qint64 middle = addExpense(kCompany, kFrom.addDays(14));
    addExpense(kCompany, kTo);
    // One second before the start is 23:59:59 on the last of February and stays out, as does the
    // expense exactly at the end.
    addExpense(kCompany, kFrom.addSecs(-1));
    addExpense(QStringLiteral("OTHER"), kFrom.addDays(2));
    // The latest recording comes first: 15 March, then 1 March.
    EXPECT_EQ(firstIds(repo->watchExpenses(kCompany, kFrom, kTo)), (QList<qint64>{middle, firstDay}));
}

TEST_F(OfficeAttendanceRepositoryTest, TheReimbursementMarkCarriesItsMomentAndIsPushed)
{
    // Fixes the current time while the test runs, so the moment stored with the mark can be
    // compared exactly.
    const FakeClock clock(QDateTime(QDate(2026, 3, 20), QTime(15, 45)));
    const qint64 id = addExpense(kCompany, kFrom.addDays(2));

    awaitTask(repo->setExpenseReimbursed(id, true));
    const TechnicianExpense marked = *row<TechnicianExpensesTable>(id);
    EXPECT_TRUE(marked.reimbursed);
    EXPECT_EQ(marked.reimbursedAt, clock.now());
    EXPECT_EQ(marked.amount, 12.5) << "nothing else changes";
    const auto pushed = queuedPush(QStringLiteral("technician_expenses"), id);
    ASSERT_TRUE(pushed);
    EXPECT_EQ(pushed->value(QStringLiteral("reimbursed")).toBool(), true);

    // Otherwise the push that set the mark could be found again when the one that removes it is
    // looked up.
    clearPushQueue();
    awaitTask(repo->setExpenseReimbursed(id, false));
    const TechnicianExpense cleared = *row<TechnicianExpensesTable>(id);
    EXPECT_FALSE(cleared.reimbursed);
    // Taking the mark away also removes its moment, so no time is left on an expense that is not
    // reimbursed.
    EXPECT_EQ(cleared.reimbursedAt, std::nullopt);
    const auto unmarked = queuedPush(QStringLiteral("technician_expenses"), id);
    ASSERT_TRUE(unmarked);
    // The payload has to carry the key with an explicit null. For a missing key, value() returns
    // an undefined value, and isNull() is false for that.
    EXPECT_TRUE(unmarked->value(QStringLiteral("reimbursed_at")).isNull());
}
