// The office intervention repository against the backend stand-in: a
// deletion removes the intervention with its rows and its three files from
// the cloud and keeps the record of product used; an approval reaches the
// cloud with the report's object path, followed by the document itself.
#include "core/cloud/cloud_sync_fixture.h"
#include "core/cloud/remote_paths.h"
#include "core/cloud/supabase_storage_service.h"
#include "core/database/sync_id.h"
#include "features/office/data/repositories/office_intervention_repository_impl.h"
#include "features/office/data/repositories/owed_intervention_reports.h"
#include "support/fake_preferences.h"

#include <QFile>

using namespace cloud_sync_testing;

namespace {

// The text depends on nothing but the intervention's id, so a test can work out the stored
// document exactly: id 42 gives "%PDF-test 42". The input is taken by value, so the coroutine owns
// its copy for as long as it runs.
QCoro::Task<QByteArray> buildTestDocument(InterventionReportInput input)
{
    co_return QByteArrayLiteral("%PDF-test ") + QByteArray::number(input.intervention.id);
}

class OfficeInterventionSyncTest : public CloudSyncFixture {
protected:
    void prepare() override
    {
        // The base step comes first, since the lines below use the database, client and service
        // inherited from it.
        CloudSyncFixture::prepare();
        storage =
            std::make_shared<SupabaseStorageService>(database, CloudFiles::forBackend(client), documents);
        repo = std::make_shared<OfficeInterventionRepositoryImpl>(database, service, storage,
                                                                  &buildTestDocument);
        signInOffice();
    }
    // The use count falls to 1 when the fixture's own pointer is the last one, which means that no
    // started work still holds the repository. A test that leaves a push queued therefore fails
    // here after ten seconds instead of disturbing the next one.
    void TearDown() override
    {
        // The work the repository started ends before the stand-in is reset.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return repo.use_count() == 1 && !storage->isProcessing() && queuedPushes().isEmpty(); },
            10000));
    }

    // Writes the client to the local database alone and returns its id; scheduling reads the
    // client there.
    qint64 addClient()
    {
        return awaitTask(database->insert(
            ClientsCompanion::insert(QStringLiteral("Rossi Srl"), {.companyCode = kCompany})));
    }
    // Whether the file store answers a download address for the object.
    int downloadStatus(const QString &bucketId, const QString &path)
    {
        // The tests expect 200 while the object is stored and 404 once it is gone. The question
        // goes straight to the file function, so the answer does not depend on the state of the
        // local queue.
        return operatorApi()
            .post("/functions/v1/vantoro-files",
                  QJsonObject{{"action", "download-url"}, {"bucket", bucketId}, {"path", path}})
            .status;
    }
    // Filters by the parent's id in the child table itself, so child rows that outlived their
    // intervention would still be found.
    QJsonArray cloudChildren(const QString &table, qint64 interventionId)
    {
        return operatorApi()
            .get("/rest/v1/" + table.toStdString() + "?intervention_id=eq." + std::to_string(interventionId))
            .array();
    }
    bool queueIsEmpty()
    {
        // Rows of each direction count, object deletions included. The second condition is needed
        // because an empty table alone does not show that the running pass has finished.
        const PendingUploadsTable t;
        return awaitTask(database->select(t).get()).isEmpty() && !storage->isProcessing();
    }
    // Runs passes of the file queue (rows queued during a pass wait for the
    // next one) until it is empty.
    bool sendQueuedFiles()
    {
        // The condition does the work itself: each poll runs one pass to its end and then looks at
        // the queue. The result is false if rows are still there after ten seconds.
        return QTest::qWaitFor(
            [&] {
                awaitTask(storage->processQueue());
                return queueIsEmpty();
            },
            10000);
    }

    // Declared before the storage and the repository, so it is destroyed after them and is still
    // in place while they go away.
    FakePreferences preferences;
    QString documents = dir.filePath(QStringLiteral("documents"));
    std::shared_ptr<SupabaseStorageService> storage;
    std::shared_ptr<OfficeInterventionRepositoryImpl> repo;
};

} // namespace

TEST_F(OfficeInterventionSyncTest, ADeletionTakesTheRowsAndFilesFromTheCloudAndKeepsTheMovement)
{
    // The scheduling returns before its pushes are done, and the ten activity rows seen in the
    // cloud show that the intervention they refer to is there too.
    const qint64 id = awaitTask(
        repo->scheduleIntervention(addClient(), kCompany, std::nullopt, QDateTime::currentDateTime()));
    // The scheduling's pushes land first: the children refer to the row.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return cloudChildren(QStringLiteral("intervention_activities"), id).size() == 10; }, 10000));
    // The ids are given here, not by the insert, so that the same object can be stored locally and
    // pushed to the cloud as one and the same row.
    const InterventionStation station{.id = SyncId::next(),
                                      .interventionId = id,
                                      .activityType = TechnicianActivityType::derattizzazione,
                                      .stationCode = QStringLiteral("P1"),
                                      .label = QStringLiteral("Esca 1")};
    const InterventionCustomActivity custom{.id = SyncId::next(),
                                            .interventionId = id,
                                            .customActivityId = 77,
                                            .name = QStringLiteral("Sopralluogo")};
    const WarehouseMovement movement{.id = SyncId::next(),
                                     .interventionId = id,
                                     .companyCode = kCompany,
                                     .articleCode = QStringLiteral("ART-1"),
                                     .quantity = 2,
                                     .reason = QStringLiteral("Derattizzazione"),
                                     .occurredAt = QDateTime::currentDateTime()};
    awaitTask(database->insert(station));
    awaitTask(database->insert(custom));
    awaitTask(database->insert(movement));
    // Each push must succeed before the test goes on. If one were refused, its table would be
    // empty in the cloud from the start and the later check for emptiness would prove nothing.
    ASSERT_TRUE(awaitTask(service->pushInterventionStation(station, kCompany)));
    ASSERT_TRUE(awaitTask(service->pushInterventionCustomActivity(custom)));
    ASSERT_TRUE(awaitTask(service->pushWarehouseMovement(movement)));
    // The stock stands at 98 and the movement records 2 used. A deletion that gave the product
    // back would make it 100, so the unchanged 98 at the end is what shows the stock was left
    // alone.
    const qint64 stock = awaitTask(database->insert(WarehouseStockItemsCompanion::insert(
        QStringLiteral("ART-1"), QStringLiteral("Esca"), QStringLiteral("g"),
        {.companyCode = kCompany, .quantityOnHand = 98.0})));

    // Its three files are in the file store.
    const QList<std::pair<QString, QString>> files = {
        {bucket::interventionPdfs, interventionPdfRemotePath(kCompany, id)},
        {bucket::signatures, signatureRemotePath(kCompany, id, true)},
        {bucket::signatures, signatureRemotePath(kCompany, id, false)},
    };
    for (const auto &[bucketId, remotePath] : files) {
        // The slashes become underscores so that the local files lie side by side in one directory
        // without subdirectories. The copy is needed because replace changes the string in place.
        const QString local = dir.filePath(QString(remotePath).replace(QLatin1Char('/'), QLatin1Char('_')));
        QFile file(local);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("bytes");
        file.close();
        awaitTask(
            storage->enqueueUpload({bucketId, kCompany, QStringLiteral("image/png"), local, remotePath}));
    }
    ASSERT_TRUE(sendQueuedFiles());
    // The objects must answer 200 first, otherwise a 404 after the deletion could also mean that
    // they were never uploaded.
    for (const auto &[bucketId, remotePath] : files) {
        ASSERT_EQ(downloadStatus(bucketId, remotePath), 200) << remotePath.toStdString();
    }
    // And a transfer of a signature still waits in the queue, as a download.
    awaitTask(database->insert(PendingUploadsCompanion::insert(
        kCompany, bucket::signatures, files[2].second, dir.filePath(QStringLiteral("landing.png")),
        QStringLiteral("image/png"), {.direction = PendingUploadDirection::download})));

    // The call returns before the cloud has followed, so the checks on the cloud poll. The queued
    // download points to the same object as the third file, which shows that a transfer is dropped
    // whatever its direction.
    awaitTask(repo->deleteIntervention(id));

    EXPECT_TRUE(
        QTest::qWaitFor([&] { return cloudRow(QStringLiteral("interventions"), id).isEmpty(); }, 10000));
    // These tables are read once, without waiting, because the children go together with the
    // intervention's row in the cloud. If they were deleted by requests of their own, this could
    // look too early.
    for (const QString &table :
         {QStringLiteral("intervention_activities"), QStringLiteral("intervention_stations"),
          QStringLiteral("intervention_custom_activities")}) {
        EXPECT_TRUE(cloudChildren(table, id).isEmpty()) << table.toStdString();
    }
    for (const auto &[bucketId, remotePath] : files) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return downloadStatus(bucketId, remotePath) == 404; }, 10000))
            << remotePath.toStdString();
    }
    // The object deletions leave the queue once confirmed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return queueIsEmpty(); }, 10000)) << "the queued download went too";
    // Row deletions wait in a queue of their own, apart from the object deletions checked just
    // above, so both have to run empty.
    EXPECT_TRUE(QTest::qWaitFor([&] { return queuedDeletions().isEmpty(); }, 10000))
        << "every deletion was taken";

    // The movement still names the deleted intervention, and it must survive in the cloud as well
    // as in the local table.
    EXPECT_FALSE(cloudRow(QStringLiteral("warehouse_movements"), movement.id).isEmpty());
    const WarehouseMovementsTable movements;
    EXPECT_TRUE(
        awaitTask(database->select(movements).where(movements.id.equals(movement.id)).getSingleOrNull()));
    const WarehouseStockItemsTable stockItems;
    EXPECT_EQ(
        awaitTask(database->select(stockItems).where(stockItems.id.equals(stock)).getSingle()).quantityOnHand,
        98.0);
}

TEST_F(OfficeInterventionSyncTest, ScheduledOfflineThenDeletedLeavesNothingForTheCloudToRefuse)
{
    goOffline();
    const qint64 id = awaitTask(
        repo->scheduleIntervention(addClient(), kCompany, std::nullopt, QDateTime::currentDateTime()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return queuedPushes().size() == 11; }, 10000))
        << "the intervention and its ten activities wait";

    // The eleven waiting pushes, one intervention and ten activities, are withdrawn. A single
    // deletion takes their place, for the intervention, because its activities need none of their
    // own.
    awaitTask(repo->deleteIntervention(id));
    EXPECT_TRUE(QTest::qWaitFor([&] { return queuedPushes().isEmpty(); }, 10000));
    ASSERT_EQ(queuedDeletions().size(), 1);

    goOnline();
    api().send("DELETE", "/__control/requests");
    EXPECT_EQ(fireQuickRetry(), 3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return queuedDeletions().isEmpty(); }, 10000));
    // One more pass over the push queue would send anything left behind. An activity sent now
    // would refer to an intervention the cloud does not have.
    awaitTask(service->processPushQueue(database));
    EXPECT_TRUE(queuedPushes().isEmpty());
    // A status of 400 or above means the cloud refused something. The deletion of a row that never
    // reached the cloud must come through as accepted too.
    for (const QJsonValue &entry : api().requestLog()) {
        const QJsonObject request = entry.toObject();
        EXPECT_LT(request.value("status").toInt(), 400)
            << request.value("method").toString().toStdString() << " "
            << request.value("path").toString().toStdString();
    }
    EXPECT_EQ(loggedRequests("POST", "/rest/v1/intervention_activities"), 0);
}

TEST_F(OfficeInterventionSyncTest, AnApprovalReachesTheCloudWithTheReportPathAndThenTheDocument)
{
    // The rejection note is filled on purpose, so that a null after the approval shows that the
    // approval cleared it. The row is pushed whole before that, so the approval has a cloud row to
    // change.
    Intervention pending{.id = SyncId::next(),
                         .companyCode = kCompany,
                         .clientName = QStringLiteral("Rossi Srl"),
                         .status = InterventionStatus::completed,
                         .approvalStatus = ReportApprovalStatus::pendingApproval,
                         .rejectionNote = QStringLiteral("manca la firma"),
                         .createdAt = QDateTime::currentDateTime(),
                         .completedAt = QDateTime::currentDateTime()};
    awaitTask(database->insert(pending));
    ASSERT_TRUE(awaitTask(service->pushIntervention(pending)));

    awaitTask(repo->approve(pending.id));
    const QString pdfPath = interventionPdfRemotePath(kCompany, pending.id);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return cloudRow(QStringLiteral("interventions"), pending.id).value("approval_status") ==
                   "approved";
        },
        10000));
    // Once the status has arrived the other columns are read a single time, since they are
    // expected in the same update as the status.
    const QJsonObject approved = cloudRow(QStringLiteral("interventions"), pending.id);
    EXPECT_EQ(approved.value("pdf_remote_path").toString(), pdfPath);
    EXPECT_FALSE(approved.value("approved_at").isNull());
    EXPECT_TRUE(approved.value("rejection_note").isNull());

    // The id leaves the owed list when the document has been made and queued. Without this wait
    // the file queue could still be empty because nothing had been put in it, and sendQueuedFiles
    // would report success too early.
    ASSERT_TRUE(QTest::qWaitFor([&] { return OwedInterventionReports::ids().isEmpty(); }, 10000));
    ASSERT_TRUE(sendQueuedFiles());
    // The file function answers with an address, not with the file, so the document itself takes a
    // second request to that address.
    const auto link = operatorApi().post(
        "/functions/v1/vantoro-files",
        QJsonObject{{"action", "download-url"}, {"bucket", bucket::interventionPdfs}, {"path", pdfPath}});
    ASSERT_EQ(link.status, 200) << link.body;
    EXPECT_EQ(operatorApi().sendUrl("GET", link.object().value("url").toString().toStdString()).body,
              "%PDF-test " + std::to_string(pending.id));

    // Changes asked afterwards keep the approval's time in the cloud too.
    awaitTask(repo->requestChanges(pending.id, QStringLiteral("rifare la foto")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return cloudRow(QStringLiteral("interventions"), pending.id).value("approval_status") ==
                   "pendingApproval";
        },
        10000));
    const QJsonObject sentBack = cloudRow(QStringLiteral("interventions"), pending.id);
    EXPECT_EQ(sentBack.value("rejection_note").toString(), QStringLiteral("rifare la foto"));
    // Both values are as the cloud returned them, so they can be compared directly without
    // converting time formats.
    EXPECT_EQ(sentBack.value("approved_at"), approved.value("approved_at"));
}
