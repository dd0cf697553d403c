// Attendance against the backend stand-in: the network time of its two time
// endpoints (its clock moved ahead, faults injected on either), and a shift
// with its break and expenses reaching the cloud and leaving it again.
#include "core/cloud/cloud_sync_fixture.h"

#include "features/technician/data/repositories/attendance_repository_impl.h"
#include "features/technician/data/services/network_time_service.h"

#include <QRegularExpression>

using namespace cloud_sync_testing;

namespace {

// The technician the stand-in seeds for ACME.
constexpr qint64 kTechnicianId = 1001;

class AttendanceDevBackendTest : public CloudSyncFixture {
protected:
    void prepare() override
    {
        CloudSyncFixture::prepare();
        const QString url = QString::fromStdString(api().env().url);
        time = std::make_shared<HttpNetworkTimeService>(url, url);
        repo = std::make_shared<AttendanceRepositoryImpl>(database, service, time);
        signInTechnician();
    }
    void TearDown() override
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return repo.use_count() == 1; }, 10000));
    }
    void fault(const char *path, int status, const QString &body = QStringLiteral("{}"))
    {
        api().injectFault(QJsonObject{{"path", path}, {"status", status}, {"body", body}});
    }
    // The stand-in's clock runs an hour ahead of this machine's.
    static constexpr qint64 kAhead = 3600;
    static bool nearServerTime(const QDateTime &t)
    {
        return std::abs(t.toSecsSinceEpoch() - (QDateTime::currentSecsSinceEpoch() + kAhead)) <= 5;
    }

    std::shared_ptr<HttpNetworkTimeService> time;
    std::shared_ptr<AttendanceRepositoryImpl> repo;
};

TEST_F(AttendanceDevBackendTest, NetworkTimeComesFromTheStandInsSourcesWithFaults)
{
    api().advanceClock(kAhead);
    NetworkTime t = awaitTask(time->now());
    EXPECT_EQ(t.source, NetworkTimeSource::cdnTrace);
    EXPECT_TRUE(nearServerTime(t.dateTime)) << t.dateTime.toString(Qt::ISODate).toStdString();

    fault("/cdn-cgi/trace", 503);
    t = awaitTask(time->now());
    EXPECT_EQ(t.source, NetworkTimeSource::timeApi);
    EXPECT_TRUE(nearServerTime(t.dateTime)) << t.dateTime.toString(Qt::ISODate).toStdString();

    // The stand-in's trace carries milliseconds; the time read keeps the whole second.
    const std::string trace = api().get("/cdn-cgi/trace").body;
    EXPECT_TRUE(QRegularExpression(QStringLiteral("(^|\\n)ts=\\d+\\.\\d{3}\\n"))
                    .match(QString::fromStdString(trace))
                    .hasMatch())
        << trace;
    t = awaitTask(time->now());
    EXPECT_EQ(t.source, NetworkTimeSource::cdnTrace);
    EXPECT_EQ(t.dateTime.time().msec(), 0);

    // No trace, and a time API answer without "seconds": the device clock.
    fault("/cdn-cgi/trace", 500);
    fault("/api/time/current/zone", 200,
          QStringLiteral(R"({"year":2025,"month":1,"day":1,"hour":1,"minute":1})"));
    t = awaitTask(time->now());
    EXPECT_EQ(t.source, NetworkTimeSource::deviceClock);
    EXPECT_EQ(t.dateTime, clock.now());

    // A trace that does not answer within 4 s (on the program's clock) gives way to the time API.
    api().injectFault(QJsonObject{{"path", "/cdn-cgi/trace"}, {"delayMs", 2500}});
    const auto pending = task_driver::start(time->now());
    QTest::qWait(200);
    clock.advanceMs(HttpNetworkTimeService::kTryLimitMs);
    ASSERT_TRUE(waitUntil([&] { return pending->done; }));
    EXPECT_EQ(pending->value->source, NetworkTimeSource::timeApi);

    EXPECT_EQ(api().get("/api/time/current/zone?timeZone=Europe/Rome").status, 400);
}

TEST_F(AttendanceDevBackendTest, AShiftWithItsExpensesReachesTheCloudAndLeavesIt)
{
    const TechnicianAttendance shift =
        awaitTask(repo->clockIn(kCompany, kTechnicianId, QStringLiteral("Tecnico ACME")));
    awaitTask(repo->clockOut(shift.id, kTechnicianId));
    awaitTask(repo->setBreakMinutes(shift.id, 30));
    awaitTask(repo->addExpense(shift.id, kCompany, kTechnicianId, 12.5, QStringLiteral("Pranzo")));
    const TechnicianExpensesTable e;
    const TechnicianExpense expense =
        awaitTask(database->select(e).where(e.attendanceId.equals(shift.id)).getSingle());

    ASSERT_TRUE(waitUntil([&] {
        return cloudRow(QStringLiteral("technician_attendances"), shift.id).value("break_minutes").toInt() ==
                   30 &&
               !cloudRow(QStringLiteral("technician_expenses"), expense.id).isEmpty();
    }));
    const QJsonObject cloudShift = cloudRow(QStringLiteral("technician_attendances"), shift.id);
    EXPECT_FALSE(cloudShift.value("clock_out_rounded").isNull());
    EXPECT_EQ(cloudRow(QStringLiteral("technician_expenses"), expense.id).value("amount").toDouble(), 12.5);

    awaitTask(repo->deleteShift(shift.id, kTechnicianId));
    ASSERT_TRUE(waitUntil([&] {
        return cloudRow(QStringLiteral("technician_attendances"), shift.id).isEmpty() &&
               cloudRow(QStringLiteral("technician_expenses"), expense.id).isEmpty();
    }));
    // A deletion leaves the queue once the backend's answer is handled, just
    // after the row is gone there.
    EXPECT_TRUE(waitUntil([&] { return queuedDeletions().isEmpty(); }));
}

} // namespace
