// The push queue, the quick retry and the deletion queue against the backend
// stand-in: offline writes merge into one queued row per row and go out on
// the quick retry; a refusal keeps its row and the pass goes on; a write
// made while a pass sends the row's older payload still reaches the cloud;
// deletions made offline land later and nothing brings the row back; only
// refusals use up a queued deletion's attempts, and only refusals for good
// those of a queued push, which is then set aside and stays in the table.
#include "cloud_sync_fixture.h"

#include "core/cloud/cloud_row_maps.h"
#include "core/database/database_test_support.h"

using namespace cloud_sync_testing;

namespace {

QDateTime created()
{
    return QDateTime(QDate(2025, 3, 14), QTime(9, 30), Qt::LocalTime);
}

Client clientRow(qint64 id, const QString &name)
{
    return Client{.id = id, .companyCode = kCompany, .name = name, .noticeHours = 24, .createdAt = created()};
}

Ticket ticketRow(qint64 id, const QString &title)
{
    return Ticket{.id = id,
                  .companyCode = kCompany,
                  .clientId = 1002,
                  .title = title,
                  .description = "-",
                  .createdAt = created()};
}

bool anyLineContains(const QStringList &lines, const QString &text)
{
    return std::any_of(lines.begin(), lines.end(), [&](const QString &line) { return line.contains(text); });
}

class CloudSyncQueueTest : public CloudSyncFixture {
protected:
    void prepare() override
    {
        CloudSyncFixture::prepare();
        signInOffice();
    }
    bool waitForNoQueuedPushes()
    {
        return QTest::qWaitFor([&] { return queuedPushes().isEmpty(); }, 10000);
    }
};

TEST_F(CloudSyncQueueTest, OfflineWritesMergeIntoOneQueuedRowEachAndTheQuickRetrySendsThem)
{
    Client client = clientRow(3001, "Prima");
    client.loginPassword = "pbkdf2$1000$b2xk$b2xk";
    Ticket ticket = ticketRow(3002, "Topi");

    goOffline();
    EXPECT_FALSE(awaitTask(service->pushClient(client)));
    EXPECT_FALSE(awaitTask(service->pushTicket(ticket)));
    client.name = "Seconda";
    client.notes = "aggiornato";
    // Without the password this time: the queued one must stay.
    EXPECT_FALSE(awaitTask(service->pushClient(client, false)));
    ticket.status = TicketStatus::closed;
    EXPECT_FALSE(awaitTask(service->pushTicket(ticket)));

    const QList<PendingPush> queued = queuedPushes();
    ASSERT_EQ(queued.size(), 2);
    EXPECT_EQ(payloadOf(queued[0]), CloudRowMaps::client(client, true)) << "merged payload of the client";
    EXPECT_EQ(payloadOf(queued[1]), CloudRowMaps::ticket(ticket));
    EXPECT_EQ(clock.activeTimerCount(), 1) << "quick retry armed";

    goOnline();
    EXPECT_EQ(fireQuickRetry(), 3);
    ASSERT_TRUE(waitForNoQueuedPushes());
    EXPECT_EQ(differingKeys(CloudRowMaps::client(client, true), cloudRow("clients", 3001)), QStringList());
    EXPECT_EQ(differingKeys(CloudRowMaps::ticket(ticket), cloudRow("tickets", 3002)), QStringList());

    // Empty queues stop the retries.
    QTest::qWait(200);
    EXPECT_EQ(clock.activeTimerCount(), 0);
}

TEST_F(CloudSyncQueueTest, QuickRetryRunsAfter3_5_10_20_30_30SecondsUntilSignOut)
{
    goOffline();
    EXPECT_FALSE(awaitTask(service->pushClient(clientRow(3010, "Offline"))));

    QList<int> delays;
    for (int run = 0; run < 6; ++run) {
        delays << fireQuickRetry();
        ASSERT_TRUE(waitForRearm()) << "run " << run << " left work behind but armed no retry";
    }
    EXPECT_EQ(delays, (QList<int>{3, 5, 10, 20, 30, 30}));

    awaitTask(service->signOutCloud());
    EXPECT_EQ(clock.activeTimerCount(), 0);
    EXPECT_FALSE(awaitTask(service->pushClient(clientRow(3011, "Dopo l'uscita"))));
    EXPECT_EQ(queuedPushes().size(), 2) << "still queued after sign-out";
    EXPECT_EQ(clock.activeTimerCount(), 0) << "but no retry without a signed-in user";
}

TEST_F(CloudSyncQueueTest, ARefusalKeepsItsRowAndThePassGoesOnANetworkFailureEndsIt)
{
    // Queued in this order: a client the server refuses (unknown column), a
    // ticket whose request loses its connection, a second ticket.
    awaitTask(database->insert(PendingPushesCompanion::insert(
        "clients", 3020, R"({"id":3020,"company_code":"ACME","name":"X","no_such_column":1})")));
    goOffline();
    EXPECT_FALSE(awaitTask(service->pushTicket(ticketRow(3021, "primo"))));
    EXPECT_FALSE(awaitTask(service->pushTicket(ticketRow(3022, "secondo"))));
    goOnline();

    struct Pass {
        bool ticketsOffline;
        QList<int> retryCounts; // of the rows still queued, in queue order
        QList<qint64> queuedIds;
    };
    const QList<Pass> passes = {
        // The refusal counts, the network failure does not; the third row
        // is not attempted.
        {true, {1, 0, 0}, {3020, 3021, 3022}},
        {false, {2}, {3020}},                  // the refused row stays, the others are sent
    };
    MessageCapture capture;
    for (const Pass &pass : passes) {
        if (pass.ticketsOffline) {
            goOffline("/rest/v1/tickets");
        }
        awaitTask(service->processPushQueue(database));
        goOnline();
        QList<int> counts;
        QList<qint64> ids;
        for (const PendingPush &row : queuedPushes()) {
            counts << row.retryCount;
            ids << row.recordId;
        }
        EXPECT_EQ(ids, pass.queuedIds);
        EXPECT_EQ(counts, pass.retryCounts);
    }
    EXPECT_FALSE(cloudRow("tickets", 3021).isEmpty());
    EXPECT_FALSE(cloudRow("tickets", 3022).isEmpty());
    const QStringList lines = capture.lines();
    EXPECT_TRUE(anyLineContains(lines, "[CloudSync] \u2717 UPSERT \"clients\" RESPINTO DAL SERVER"));
    EXPECT_TRUE(anyLineContains(lines, "    code=PGRST204"));
    EXPECT_TRUE(anyLineContains(
        lines, "[CloudSync] \u2717 UPSERT \"tickets\" FALLITO PRIMA DI RAGGIUNGERE IL SERVER"));
    EXPECT_TRUE(anyLineContains(lines, "[CloudSync] stack trace UPSERT \"clients\""));
}

TEST_F(CloudSyncQueueTest, OnlyRefusalsForGoodCountAndAPushRefusedTenTimesIsSetAsideInTheTable)
{
    // An activity of an intervention the cloud does not have: the stand-in
    // refuses it (its parent is missing) on every attempt.
    const InterventionActivity orphan{.id = 3060, .interventionId = 999999,
                                      .activityType = TechnicianActivityType::monitoraggio};
    goOffline();
    EXPECT_FALSE(awaitTask(service->pushInterventionActivity(orphan)));
    goOnline();
    const QString setAside = QStringLiteral(
        "[CloudSync] \u2717 UPSERT messo da parte (respinto dal server 10 volte), resta in coda senza altri "
        "invii: tabella=intervention_activities id=3060");

    const QJsonObject refusal{{"code", "P0001"}, {"message", "no"}, {"details", QJsonValue()}, {"hint", QJsonValue()}};
    const auto answer = [&](int status) {
        return QJsonObject{{"status", status}, {"body", QString(QJsonDocument(refusal).toJson())}};
    };
    struct Phase {
        const char *name;
        QJsonObject fault; // empty: the stand-in answers as it does
        int passes;
        int retryCount;
        int upsertRequests; // POSTs the stand-in saw in the phase
    };
    const QList<Phase> phases = {
        {"no network", {{"drop", true}}, 2, 0, -1},
        {"sign-in expired", answer(401), 1, 0, 1},
        {"time-out", answer(408), 1, 0, 1},
        {"rate limit", answer(429), 1, 0, 1},
        {"server failure", answer(503), 1, 0, 1},
        {"refused nine times", {}, 9, 9, 9},
        {"refused the tenth time", {}, 1, 10, 1},
        {"set aside: never sent again", {}, 2, 10, 0},
    };
    MessageCapture capture;
    for (const Phase &phase : phases) {
        SCOPED_TRACE(phase.name);
        api().send("DELETE", "/__control/requests");
        if (!phase.fault.isEmpty()) {
            QJsonObject rule = phase.fault;
            rule.insert("path", "/rest/v1/intervention_activities");
            rule.insert("method", "POST");
            rule.insert("count", 1000);
            api().injectFault(rule);
        }
        for (int pass = 0; pass < phase.passes; ++pass) {
            awaitTask(service->processPushQueue(database));
        }
        goOnline();
        const QList<PendingPush> rows = queuedPushes();
        ASSERT_EQ(rows.size(), 1) << "the row stays in the table";
        EXPECT_EQ(rows.first().retryCount, phase.retryCount);
        EXPECT_EQ(payloadOf(rows.first()), CloudRowMaps::interventionActivity(orphan));
        if (phase.upsertRequests >= 0) {
            EXPECT_EQ(loggedRequests("POST", "/rest/v1/intervention_activities"), phase.upsertRequests);
        }
    }
    const QStringList lines = capture.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), setAside), 1) << lines.join('\n').toStdString();

    // A row set aside is no waiting work: the quick retry that sends another
    // row stops once that one is sent.
    goOffline();
    EXPECT_FALSE(awaitTask(service->pushTicket(ticketRow(3061, "dopo"))));
    goOnline();
    EXPECT_EQ(fireQuickRetry(), 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return queuedPushes().size() == 1; }, 10000));
    QTest::qWait(200);
    EXPECT_EQ(clock.activeTimerCount(), 0);

    // A new write of the row gives it its attempts back.
    goOffline();
    EXPECT_FALSE(awaitTask(service->pushInterventionActivity(orphan)));
    goOnline();
    ASSERT_EQ(queuedPushes().size(), 1);
    EXPECT_EQ(queuedPushes().first().retryCount, 0);
}

TEST_F(CloudSyncQueueTest, AWriteMadeWhileAPassSendsTheOlderPayloadReachesTheCloud)
{
    Client client = clientRow(3030, "vecchio");
    goOffline();
    EXPECT_FALSE(awaitTask(service->pushClient(client)));
    goOnline();
    const int before = loggedRequests("POST", "/rest/v1/clients");

    // The stand-in holds the pass's upsert for a while.
    api().injectFault(
        QJsonObject{{"path", "/rest/v1/clients"}, {"method", "POST"}, {"delayMs", 800}, {"count", 1}});
    MessageCapture capture;
    QCoro::Task<> pass = service->processPushQueue(database);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return anyLineContains(capture.lines(), "\u2192 UPSERT \"clients\" id=3030"); }));

    // A second pass while one runs returns at once and sends nothing.
    awaitTask(service->processPushQueue(database));
    EXPECT_EQ(queuedPushes().size(), 1);

    client.name = "nuovo";
    QCoro::Task<bool> push = service->pushClient(client);
    awaitTask(std::move(pass));
    EXPECT_TRUE(awaitTask(std::move(push)));

    EXPECT_TRUE(queuedPushes().isEmpty());
    EXPECT_EQ(cloudRow("clients", 3030).value("name").toString().toStdString(), "nuovo");
    EXPECT_EQ(loggedRequests("POST", "/rest/v1/clients") - before, 2)
        << "the older payload, then the newer one";
}

TEST_F(CloudSyncQueueTest, ADeletionMadeOfflineLandsLaterAndNoQueuedPushBringsTheRowBack)
{
    Client client = clientRow(3040, "da eliminare");
    ASSERT_TRUE(awaitTask(service->pushClient(client)));
    ASSERT_FALSE(cloudRow("clients", 3040).isEmpty());

    goOffline();
    client.name = "modificato prima dell'eliminazione";
    EXPECT_FALSE(awaitTask(service->pushClient(client)));
    awaitTask(service->deleteAndSync(database, kCompany, 3040, "clients"));
    EXPECT_TRUE(queuedPushes().isEmpty()) << "the queued push of the deleted row is dropped";
    ASSERT_EQ(queuedDeletions().size(), 1);
    EXPECT_EQ(queuedDeletions().first().retryCount, 0);

    goOnline();
    EXPECT_EQ(fireQuickRetry(), 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return queuedDeletions().isEmpty(); }, 10000));
    EXPECT_TRUE(cloudRow("clients", 3040).isEmpty());
    awaitTask(service->processPushQueue(database));
    EXPECT_TRUE(cloudRow("clients", 3040).isEmpty()) << "resurrected";

    // Deleting a row the cloud no longer has succeeds and queues nothing.
    awaitTask(service->deleteAndSync(database, kCompany, 3040, "clients"));
    EXPECT_TRUE(queuedDeletions().isEmpty());
}

TEST_F(CloudSyncQueueTest, OnlyRefusalsUseUpTheTenAttemptsOfAQueuedDeletion)
{
    const QJsonObject refusal{{"code", "P0001"},
                              {"message", "cancellazione rifiutata"},
                              {"details", QJsonValue()},
                              {"hint", QJsonValue()}};
    const auto deleteFault = [&](QJsonObject rule) {
        rule.insert("path", "/rest/v1/clients");
        rule.insert("method", "DELETE");
        rule.insert("count", 1000);
        api().injectFault(rule);
    };
    struct Phase {
        const char *name;
        QJsonObject fault; // empty: the stand-in answers normally
        int passes;
        int retryCount;
        PendingDeletionStatus status;
        int deleteRequests; // DELETE requests the stand-in saw in the phase
    };
    const QList<Phase> phases = {
        {"no network", {{"drop", true}}, 3, 0, PendingDeletionStatus::pending, -1},
        {"server failure",
         {{"status", 503}, {"body", QString(QJsonDocument(refusal).toJson())}},
         2,
         0,
         PendingDeletionStatus::pending,
         2},
        {"refused nine times",
         {{"status", 400}, {"body", QString(QJsonDocument(refusal).toJson())}},
         9,
         9,
         PendingDeletionStatus::pending,
         9},
        {"refused the tenth time",
         {{"status", 400}, {"body", QString(QJsonDocument(refusal).toJson())}},
         1,
         10,
         PendingDeletionStatus::failed,
         1},
        {"never attempted again", {}, 1, 10, PendingDeletionStatus::failed, 0},
    };

    deleteFault({{"drop", true}});
    awaitTask(service->deleteAndSync(database, kCompany, 1002, "clients"));
    goOnline();
    ASSERT_EQ(queuedDeletions().size(), 1);
    for (const Phase &phase : phases) {
        SCOPED_TRACE(phase.name);
        api().send("DELETE", "/__control/requests");
        if (!phase.fault.isEmpty()) {
            deleteFault(phase.fault);
        }
        for (int pass = 0; pass < phase.passes; ++pass) {
            awaitTask(service->processDeletionQueue(database));
        }
        goOnline();
        const QList<PendingDeletion> rows = queuedDeletions();
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.first().retryCount, phase.retryCount);
        EXPECT_EQ(rows.first().status, phase.status);
        if (phase.deleteRequests >= 0) {
            EXPECT_EQ(loggedRequests("DELETE", "/rest/v1/clients"), phase.deleteRequests);
        }
    }
    EXPECT_FALSE(cloudRow("clients", 1002).isEmpty()) << "the refused deletion stayed undone";
}

TEST_F(CloudSyncQueueTest, ANetworkFailureOnOneQueuedDeletionDoesNotStopThePass)
{
    ASSERT_TRUE(awaitTask(service->pushTicket(ticketRow(3050, "da eliminare"))));
    goOffline();
    awaitTask(service->deleteAndSync(database, kCompany, 1002, "clients"));
    awaitTask(service->deleteAndSync(database, kCompany, 3050, "tickets"));
    goOnline();

    goOffline("/rest/v1/clients");
    awaitTask(service->processDeletionQueue(database));
    goOnline();

    const QList<PendingDeletion> rows = queuedDeletions();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().targetTableName, "clients");
    EXPECT_EQ(rows.first().retryCount, 0);
    EXPECT_TRUE(cloudRow("tickets", 3050).isEmpty());
}

} // namespace
