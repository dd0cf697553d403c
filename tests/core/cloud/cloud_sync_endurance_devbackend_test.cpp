// Nothing saved is lost on the way to the cloud:
// - a child process that writes and pushes rows while the stand-in delays
//   its answers is killed with SIGKILL at random moments; after a restart
//   and one queue pass every write it had saved is in the cloud;
// - a device that stays offline for 24 hours (on the fake clock) while rows
//   are written and deleted sends every write once and every deletion when
//   the backend comes back, and abandons no deletion.
//
// The kill test runs VANTORO_KILL_TEST_ROUNDS rounds (3 unless set).
#include "cloud_sync_fixture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>

#include <map>
#include <set>

using namespace cloud_sync_testing;

namespace {

using CloudSyncEnduranceTest = CloudSyncFixture;

// Longest time the stand-in holds an upsert of the kill test.
constexpr int kMaxDelayMs = 200;

Client clientRow(qint64 id, const QString &name)
{
    return Client{.id = id,
                  .companyCode = kCompany,
                  .name = name,
                  .noticeHours = 24,
                  .createdAt = QDateTime(QDate(2025, 3, 14), QTime(9, 30), Qt::LocalTime)};
}

TEST_F(CloudSyncEnduranceTest, AKilledWriterLosesNoSavedWrite)
{
    const int rounds = qEnvironmentVariableIsSet("VANTORO_KILL_TEST_ROUNDS")
                           ? qEnvironmentVariableIntValue("VANTORO_KILL_TEST_ROUNDS")
                           : 3;
    QRandomGenerator random(20250314);
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        operatorApi().del("/rest/v1/clients?id=gte.6000&id=lt.6020");
        QTemporaryDir roundDir;
        const QString file = roundDir.filePath("vantoro.sqlite");
        // Every upsert of a client waits before the stand-in takes it.
        api().injectFault(QJsonObject{{"path", "/rest/v1/clients"},
                                      {"method", "POST"},
                                      {"delayMs", 40 + int(random.bounded(kMaxDelayMs - 40))},
                                      {"count", 100000}});

        QProcess child;
        child.setStandardErrorFile(
            qEnvironmentVariable("VANTORO_KILL_TEST_CHILD_LOG", QProcess::nullDevice()));
        child.start(PUSH_KILL_CHILD, {file, QString::fromStdString(api().env().url),
                                      QString::fromStdString(api().env().publishableKey), kCompany,
                                      QString::fromStdString(devbackend_testing::officeEmail("ACME")),
                                      "office-pass-ACME", QString::number(random.generate())});
        ASSERT_TRUE(child.waitForStarted());
        ASSERT_TRUE(QTest::qWaitFor([&] { return child.canReadLine() || child.state() != QProcess::Running; },
                                    20000));
        ASSERT_EQ(child.readLine().trimmed(), "ready");
        QTest::qWait(300 + int(random.bounded(1500)));
        child.kill(); // SIGKILL
        ASSERT_TRUE(child.waitForFinished());
        std::map<qint64, qint64> lastSaved;
        for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 3 && parts[0] == "saved") {
                lastSaved[parts[1].toLongLong()] =
                    std::max(lastSaved[parts[1].toLongLong()], parts[2].toLongLong());
            }
        }
        ASSERT_FALSE(lastSaved.empty()) << "the child saved nothing before the kill";
        goOnline();
        // Upserts the dead child had sent are still held by the stand-in; let
        // them land before the restart, as they would long before a real
        // program is started again.
        QTest::qWait(kMaxDelayMs + 100);

        // The restart: the same database file, a new client and service.
        const auto restarted = std::make_shared<AppDatabase>(file);
        const auto restartedClient =
            std::make_shared<BackendClient>(QUrl(QString::fromStdString(api().env().url)),
                                            QString::fromStdString(api().env().publishableKey), store);
        const auto restartedService = CloudSyncService::create(restartedClient, restarted);
        ASSERT_EQ(awaitTask(signInService(restartedService, kCompany,
                                          QString::fromStdString(devbackend_testing::officeEmail("ACME")),
                                          "office-pass-ACME")),
                  CloudSessionState::active);
        awaitTask(restartedService->processPushQueue(restarted));

        const PendingPushesTable pushes;
        EXPECT_TRUE(awaitTask(restarted->select(pushes).get()).isEmpty());
        for (const auto &[id, saved] : lastSaved) {
            const ClientsTable clients;
            auto local = restarted->select(clients);
            local.where(clients.id.equals(id));
            const Client row = awaitTask(local.getSingle());
            const QJsonObject cloud = cloudRow("clients", id);
            ASSERT_FALSE(cloud.isEmpty())
                << "client " << id << " saved as version " << saved << " is not in the cloud";
            const qint64 version = cloud.value("notice_hours").toInteger();
            EXPECT_GE(version, saved) << "client " << id << ": an older version than the saved one";
            EXPECT_LE(version, row.noticeHours) << "client " << id;
            EXPECT_EQ(cloud.value("notes").toString(), QStringLiteral("v%1").arg(version)) << "client " << id;
        }
        restarted->close();
    }
}

TEST_F(CloudSyncEnduranceTest, TwentyFourHoursOfflineThenEveryWriteLandsOnceAndEveryDeleteLands)
{
    signInOffice();
    // Six rows the cloud has before the device goes offline.
    for (qint64 id = 7000; id < 7006; ++id) {
        ASSERT_TRUE(awaitTask(service->pushClient(clientRow(id, "prima"))));
    }
    goOffline();

    // One event an hour: a new row, an update of a row the cloud has, a
    // deletion (of a row the cloud has, later of a row made offline), an
    // update of a row made offline.
    std::map<qint64, QString> expectedNames; // rows that must be in the cloud
    std::set<qint64> deleted;
    std::set<qint64> written;
    for (qint64 id = 7000; id < 7006; ++id) {
        expectedNames[id] = "prima";
    }
    const auto write = [&](qint64 id, const QString &name) {
        EXPECT_FALSE(awaitTask(service->pushClient(clientRow(id, name))));
        expectedNames[id] = name;
        written.insert(id);
    };
    const auto remove = [&](qint64 id) {
        awaitTask(service->deleteAndSync(database, kCompany, id, "clients"));
        expectedNames.erase(id);
        written.erase(id);
        deleted.insert(id);
    };
    // The stand-in's clock follows the fake clock, so access tokens run out
    // and are refreshed as they would over a day.
    QElapsedTimer realTime;
    realTime.start();
    qint64 serverAdvancedSecs = 0;
    for (int hour = 0; hour < 24; ++hour) {
        switch (hour % 4) {
        case 0:
            write(7100 + hour, QStringLiteral("nuovo %1").arg(hour));
            break;
        case 1:
            write(7003 + (hour / 4) % 3, QStringLiteral("ora %1").arg(hour));
            break;
        case 2:
            remove(hour < 12 ? 7000 + hour / 4 : 7100 + hour - 10);
            break;
        case 3:
            write(7100 + hour - 3, QStringLiteral("rivisto %1").arg(hour));
            break;
        }
        // An hour passes, second by second, with every quick retry it brings.
        for (int second = 0; second < 3600; ++second) {
            const bool armed = clock.activeTimerCount() > 0;
            clock.advanceSecs(1);
            if (armed && clock.activeTimerCount() == 0) {
                ASSERT_TRUE(waitForRearm()) << "hour " << hour << ": work waits but no retry is armed";
            }
        }
        const qint64 behindSecs = (hour + 1) * 3600 - realTime.elapsed() / 1000 - serverAdvancedSecs;
        if (behindSecs > 0) {
            api().advanceClock(behindSecs);
            serverAdvancedSecs += behindSecs;
        }
    }

    for (const PendingDeletion &row : queuedDeletions()) {
        EXPECT_EQ(row.retryCount, 0) << "an offline pass counted an attempt";
        EXPECT_EQ(row.status, PendingDeletionStatus::pending);
    }
    const int queuedRows = queuedPushes().size();
    EXPECT_EQ(queuedRows, int(written.size())) << "one queued row per written row";

    api().send("DELETE", "/__control/requests");
    goOnline();
    ASSERT_GT(fireQuickRetry(), 0);
    // A day of writes takes a while to send on a loaded machine; a pass that
    // ends before the queue is empty (a request that timed out) goes on at
    // the next quick retry, as on a device.
    bool landed = false;
    for (int round = 0; round < 6 && !landed; ++round) {
        landed = waitUntil([&] { return queuedPushes().isEmpty() && queuedDeletions().isEmpty(); });
        if (!landed) {
            fireQuickRetry();
        }
    }
    ASSERT_TRUE(landed);

    EXPECT_EQ(loggedRequests("POST", "/rest/v1/clients", true), queuedRows) << "every write lands once";
    ASSERT_FALSE(operatorApi().signInOperator().empty()) << "the operator's token of a day ago has run out";
    for (const auto &[id, name] : expectedNames) {
        EXPECT_EQ(cloudRow("clients", id).value("name").toString().toStdString(), name.toStdString()) << id;
    }
    for (qint64 id : deleted) {
        EXPECT_TRUE(cloudRow("clients", id).isEmpty()) << id << " was deleted";
    }
}

} // namespace
