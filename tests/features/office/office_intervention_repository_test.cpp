// OfficeInterventionRepositoryImpl over a local database with the cloud out
// of reach: scheduling with its client snapshot and activities in one
// transaction, reschedule, deletion with the intervention's rows and queued
// files, the two decisions and the orders of the watched lists.
#include "core/database/sql/enum_traits.h"
#include "office_intervention_fixture.h"
#include "support/fake_clock.h"

using namespace office_testing;

namespace {

// With the cloud out of reach, pushes and deletions stay in their queues, where the tests can read
// exactly what would be sent.
class OfficeInterventionRepositoryTest : public OfficeInterventionTest {
protected:
    // Ordered by id, so that the activities can be compared one by one with the order of the
    // activity types.
    QList<InterventionActivity> activitiesOf(qint64 interventionId)
    {
        const InterventionActivitiesTable t;
        return awaitTask(
            database->select(t).where(t.interventionId.equals(interventionId)).orderBy({t.id.asc()}).get());
    }
    // The first list the stream gives.
    QList<qint64> firstIds(const Stream<QList<Intervention>> &stream)
    {
        // Subscribes, waits for one list and lets go of the stream again. If nothing arrives the
        // expectation fails, and value(0) gives an empty list instead of reading past the end.
        StreamRecorder<QList<Intervention>> recorder(stream);
        EXPECT_TRUE(recorder.waitForCount(1));
        QList<qint64> ids;
        for (const Intervention &row : recorder.values.value(0)) {
            ids << row.id;
        }
        return ids;
    }
};

const QDateTime kNine(QDate(2025, 3, 14), QTime(9, 0));

} // namespace

TEST_F(OfficeInterventionRepositoryTest, SchedulingCopiesTheClientAndWritesTheTenActivities)
{
    // The phone differs from the contact's phone and a city is given, so a snapshot that took the
    // wrong number or joined the city to the address would be noticed.
    const qint64 clientId = addClient({.address = QStringLiteral("Via Roma 1"),
                                       .city = QStringLiteral("Milano"),
                                       .phone = QStringLiteral("02 555"),
                                       .contactName = QStringLiteral("Luca"),
                                       .contactPhone = QStringLiteral("333 123"),
                                       .qrCodeRequired = true});
    const qint64 id = awaitTask(repo->scheduleIntervention(clientId, kCompany, QStringLiteral("citofono"),
                                                           kNine, QStringLiteral("Marco")));

    const Intervention scheduled = *row<InterventionsTable>(id);
    EXPECT_EQ(scheduled.companyCode, kCompany);
    EXPECT_EQ(scheduled.clientId, clientId);
    EXPECT_EQ(scheduled.clientName, QStringLiteral("Rossi Srl"));
    EXPECT_EQ(scheduled.clientAddress, QStringLiteral("Via Roma 1")) << "the street address alone";
    EXPECT_EQ(scheduled.clientContactName, QStringLiteral("Luca"));
    EXPECT_EQ(scheduled.clientContactPhone, QStringLiteral("333 123"))
        << "the contact's phone, not the client's";
    EXPECT_TRUE(scheduled.qrCodeRequired);
    EXPECT_EQ(scheduled.assignedTechnician, QStringLiteral("Marco"));
    EXPECT_EQ(scheduled.scheduledAt, kNine);
    EXPECT_EQ(scheduled.officeNotes, QStringLiteral("citofono"));
    EXPECT_EQ(scheduled.status, InterventionStatus::inProgress);
    EXPECT_EQ(scheduled.approvalStatus, ReportApprovalStatus::notSubmitted);

    const QList<InterventionActivity> activities = activitiesOf(id);
    // Stops the test when the count is wrong, before the loop uses the same index in both lists.
    // The ten is written out here, so it has to change if scheduling writes a different number of
    // activities.
    ASSERT_EQ(activities.size(), 10);
    const QList<TechnicianActivityType> types = enumValues<TechnicianActivityType>();
    for (qsizetype i = 0; i < activities.size(); ++i) {
        // The ids ascend in the order of the enum values, so the activity at index 0 has the first
        // type, and so on.
        EXPECT_EQ(activities[i].activityType, types[i]);
        EXPECT_FALSE(activities[i].completed);
        EXPECT_EQ(activities[i].completedAt, std::nullopt);
        // Each activity has a push of its own in the queue, apart from that of the intervention.
        EXPECT_TRUE(queuedPush(QStringLiteral("intervention_activities"), activities[i].id))
            << "activity " << i << " is pushed";
    }
    EXPECT_EQ(queuedPush(QStringLiteral("interventions"), id).value().value("client_name").toString(),
              QStringLiteral("Rossi Srl"));

    // A later change of the client leaves the snapshot as it was.
    ClientsCompanion edit;
    // Changes each client column that the scheduling copied into the intervention. A nullable
    // column takes an optional as its value, hence the wrapping; leaving a column unset means that
    // it is not written.
    edit.name = QStringLiteral("Rossi & Figli");
    edit.address = std::optional(QStringLiteral("Corso Italia 9"));
    edit.contactName = std::optional(QStringLiteral("Giulia"));
    edit.contactPhone = std::optional(QStringLiteral("340 000"));
    edit.qrCodeRequired = false;
    const ClientsTable clients;
    awaitTask(database->update(edit, clients.id.equals(clientId)));
    // Compares whole rows, so a change to any column of the snapshot would show.
    EXPECT_EQ(*row<InterventionsTable>(id), scheduled);
}

TEST_F(OfficeInterventionRepositoryTest, AFailedSchedulingLeavesNeitherTheInterventionNorItsActivities)
{
    const qint64 clientId = addClient({});
    // The first case fails because there is no client to copy. The second fails on the first
    // activity, when the intervention's row is already written, so it shows that the transaction
    // takes that row back.
    const struct {
        const char *name;
        qint64 clientId;
        QString injectedFailure;
    } cases[] = {
        {"a client without a row", clientId + 1000, {}},
        {"a failure after the intervention's insert", clientId,
         QStringLiteral("CREATE TRIGGER refuse_activities BEFORE INSERT ON intervention_activities "
                        "BEGIN SELECT RAISE(ABORT, 'injected'); END")},
    };
    // The sample company's activities are there from the start.
    const qsizetype sampleActivities = rows<InterventionActivitiesTable>().size();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.injectedFailure.isEmpty()) {
            // The trigger stays in the database afterwards and would refuse the activities of any
            // later case too, so the case that installs it comes last.
            awaitTask(database->customStatement(c.injectedFailure));
        }
        EXPECT_ANY_THROW(awaitTask(repo->scheduleIntervention(c.clientId, kCompany, std::nullopt, kNine)));
        // No intervention is added by this test itself, so the whole table must be empty. The
        // activities are compared with the count taken before the loop.
        EXPECT_TRUE(rows<InterventionsTable>().isEmpty());
        EXPECT_EQ(rows<InterventionActivitiesTable>().size(), sampleActivities);
    }
}

TEST_F(OfficeInterventionRepositoryTest, RescheduleWritesTheTimeAndOnlyWhatItIsGiven)
{
    using Options = OfficeInterventionRepository::RescheduleOptions;
    const QString marco = QStringLiteral("Marco");
    const QString notes = QStringLiteral("citofono");
    // An option left out means that the column stays as it is, so emptying one needs a flag of its
    // own. When both a value and its flag are given, the flag wins: "Anna" together with the clear
    // flag leaves no technician.
    const struct {
        const char *name;
        Options options;
        std::optional<QString> technician;
        std::optional<QString> officeNotes;
    } cases[] = {
        {"nothing given", {}, marco, notes},
        {"another technician", {.assignedTechnician = QStringLiteral("Anna")}, QStringLiteral("Anna"), notes},
        {"the unassigned choice", {.clearAssignedTechnician = true}, std::nullopt, notes},
        {"clearing wins over a technician",
         {.assignedTechnician = QStringLiteral("Anna"), .clearAssignedTechnician = true},
         std::nullopt,
         notes},
        {"new notes",
         {.officeNotes = QStringLiteral("cane in giardino")},
         marco,
         QStringLiteral("cane in giardino")},
        {"clearing the notes with notes given",
         {.officeNotes = QStringLiteral("ignorate"), .clearOfficeNotes = true},
         marco,
         std::nullopt},
    };
    const qint64 clientId = addClient({});
    // 14 March at 9:00 moves by three days and one hour to 17 March at 10:00, so both the date and
    // the time change.
    const QDateTime moved = kNine.addDays(3).addSecs(3600);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh intervention with the same technician and notes, so no
        // case sees what an earlier one wrote.
        const qint64 id = awaitTask(repo->scheduleIntervention(clientId, kCompany, notes, kNine, marco));
        Intervention expected = *row<InterventionsTable>(id);
        // The scheduling's own push (refused here, so queued whole) first
        // reaches the queue; cleared before it did, it would arrive later
        // and take the reschedule's change into its whole payload.
        ASSERT_TRUE(queuedPush(QStringLiteral("interventions"), id));
        // What is queued after this comes from the reschedule alone, so the payload below shows
        // exactly the columns it sends.
        clearPushQueue();

        awaitTask(repo->reschedule(id, moved, c.options));
        expected.scheduledAt = moved;
        expected.assignedTechnician = c.technician;
        expected.officeNotes = c.officeNotes;
        EXPECT_EQ(*row<InterventionsTable>(id), expected) << "no other column changes";
        // The push carries the columns the move changed, no other.
        const QJsonObject pushed = queuedPush(QStringLiteral("interventions"), id).value();
        EXPECT_TRUE(pushed.contains("scheduled_at"));
        if (c.options.assignedTechnician || c.options.clearAssignedTechnician) {
            // A cleared technician must be sent as an explicit null. A missing key would turn into
            // an invalid QVariant, not a null one, so the comparison tells the two apart.
            EXPECT_EQ(pushed.value("assigned_technician").toVariant(),
                      c.technician ? QVariant(*c.technician) : QVariant::fromValue(nullptr));
        } else {
            // Had the key been sent without a change, it could overwrite a technician set
            // elsewhere in the meantime.
            EXPECT_FALSE(pushed.contains("assigned_technician"));
        }
        // The client's name stands for the columns a reschedule does not touch. Its presence would
        // mean that the whole row was sent.
        EXPECT_FALSE(pushed.contains("client_name"));
    }
}

TEST_F(OfficeInterventionRepositoryTest,
       DeletionTakesTheInterventionsRowsAndQueuedFilesButKeepsMovementsAndStock)
{
    const qint64 id = awaitTask(repo->scheduleIntervention(addClient({}), kCompany, std::nullopt, kNine));
    // The second intervention is the control: its activities and its queued signature must come
    // through the deletion untouched.
    const qint64 other = awaitTask(repo->scheduleIntervention(addClient({}), kCompany, std::nullopt, kNine));
    const qint64 station = awaitTask(database->insert(InterventionStationsCompanion::insert(
        id, TechnicianActivityType::derattizzazione, QStringLiteral("P1"), QStringLiteral("Esca 1"))));
    const qint64 custom = awaitTask(database->insert(
        InterventionCustomActivitiesCompanion::insert(id, 77, QStringLiteral("Sopralluogo"))));
    const qint64 movement = awaitTask(database->insert(WarehouseMovementsCompanion::insert(
        kCompany, QStringLiteral("ART-1"), 2, QStringLiteral("Derattizzazione"), {.interventionId = id})));
    const qint64 stock = awaitTask(database->insert(WarehouseStockItemsCompanion::insert(
        QStringLiteral("ART-1"), QStringLiteral("Esca"), QStringLiteral("g"),
        {.companyCode = kCompany, .quantityOnHand = 98.0})));

    // Queued transfers of its three files, in both directions, and one of
    // another intervention that stays.
    const auto queue = [&](const QString &bucketId, const QString &remotePath,
                           PendingUploadDirection direction) {
        // Puts the row straight into the queue's table, so a download can be queued as easily as
        // an upload and the local file need not exist.
        awaitTask(database->insert(
            PendingUploadsCompanion::insert(kCompany, bucketId, remotePath, dir.filePath(QStringLiteral("x")),
                                            QStringLiteral("image/png"), {.direction = direction})));
    };
    queue(bucket::interventionPdfs, interventionPdfRemotePath(kCompany, id), PendingUploadDirection::upload);
    queue(bucket::signatures, signatureRemotePath(kCompany, id, true), PendingUploadDirection::upload);
    queue(bucket::signatures, signatureRemotePath(kCompany, id, false), PendingUploadDirection::download);
    queue(bucket::signatures, signatureRemotePath(kCompany, other, false), PendingUploadDirection::upload);

    awaitTask(repo->deleteIntervention(id));

    EXPECT_EQ(row<InterventionsTable>(id), std::nullopt);
    EXPECT_TRUE(activitiesOf(id).isEmpty());
    EXPECT_EQ(row<InterventionStationsTable>(station), std::nullopt);
    EXPECT_EQ(row<InterventionCustomActivitiesTable>(custom), std::nullopt);
    EXPECT_EQ(activitiesOf(other).size(), 10) << "another intervention keeps its rows";
    EXPECT_TRUE(row<WarehouseMovementsTable>(movement).has_value()) << "the record of product used stays";
    EXPECT_EQ(row<WarehouseStockItemsTable>(stock)->quantityOnHand, 98.0);

    // One deletion is looked for, that of the intervention. The local children are removed row by
    // row above, whereas the cloud removes them along with their parent.
    EXPECT_TRUE(deletionQueued(QStringLiteral("interventions"), id))
        << "its children go with it in the cloud";
    // Polled because the work on the files may end after deleteIntervention has returned. Queued
    // rows are split by direction: one transfer must be left, the other intervention's signature,
    // next to three object deletions, for the report and the two signatures.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        QStringList transfers;
        QStringList deletions;
        for (const PendingUpload &row : rows<PendingUploadsTable>()) {
            (row.direction == PendingUploadDirection::deletion ? deletions : transfers)
                .append(row.remotePath);
        }
        return transfers == QStringList{signatureRemotePath(kCompany, other, false)} && deletions.size() == 3;
    })) << "the queued transfers of its files go, whatever their direction; the deletions of its three "
           "objects wait for the file store";

    // An unknown id deletes nothing and queues no deletion.
    const int deletionsBefore = rows<PendingDeletionsTable>().size();
    // The count of queued deletions is compared with the one taken just before, as the first
    // deletion is still waiting in that queue.
    awaitTask(repo->deleteIntervention(id + 999));
    EXPECT_EQ(activitiesOf(other).size(), 10);
    EXPECT_EQ(rows<PendingDeletionsTable>().size(), deletionsBefore);
}

TEST_F(OfficeInterventionRepositoryTest, ApproveAndRequestChangesWriteOnlyTheirColumns)
{
    // The clock stands still until the test moves it, so the approval time can be compared exactly
    // and not within a tolerance.
    FakeClock clock(QDateTime(QDate(2025, 3, 14), QTime(17, 30)));
    builder->failing = true; // the document is not looked at here
    const qint64 id = addPending(std::nullopt);
    Intervention expected = *row<InterventionsTable>(id);

    // The report is already waiting for approval, so the new note replacing "manca la firma" is
    // the one difference expected in the row.
    awaitTask(repo->requestChanges(id, QStringLiteral("rifare la foto")));
    expected.rejectionNote = QStringLiteral("rifare la foto");
    EXPECT_EQ(*row<InterventionsTable>(id), expected);

    awaitTask(repo->approve(id));
    expected.approvalStatus = ReportApprovalStatus::approved;
    expected.approvedAt = clock.now();
    // Approving empties the note, so a reason given for an earlier refusal does not stay on an
    // approved report.
    expected.rejectionNote = std::nullopt;
    EXPECT_EQ(*row<InterventionsTable>(id), expected);
    // The request for changes above also pushed this row, so the condition looks for the payload
    // that carries the object path. The path is sent with the approval even though the builder is
    // failing and no document exists yet.
    EXPECT_TRUE(queuedPush(QStringLiteral("interventions"), id, [&](const QJsonObject &payload) {
        return payload.value("pdf_remote_path").toString() == interventionPdfRemotePath(kCompany, id);
    })) << "the approved row carries the report's object path";

    // Changes asked after an approval keep its time; the report waits again.
    clock.advanceSecs(60);
    // The clock now shows 17:31. The expected approval time is left at 17:30, so a request for
    // changes that wrote or cleared it would be caught.
    awaitTask(repo->requestChanges(id, QStringLiteral("manca un'esca")));
    expected.approvalStatus = ReportApprovalStatus::pendingApproval;
    expected.rejectionNote = QStringLiteral("manca un'esca");
    EXPECT_EQ(*row<InterventionsTable>(id), expected);
    // Sending a report back changes the approval status and not the status of the work, which
    // stays completed.
    EXPECT_EQ(expected.status, InterventionStatus::completed);
}

TEST_F(OfficeInterventionRepositoryTest, TheListsSelectAndOrderAsTheScreensNeed)
{
    const QDateTime from(QDate(2025, 3, 10), QTime(0, 0));
    // Midnight on 17 March, seven days after the start. The range is half open, so two
    // neighbouring weeks never share an intervention.
    const QDateTime to = from.addDays(7);
    const auto scheduled = [&](std::optional<QDateTime> at, QString company = kCompany) {
        return addIntervention({.companyCode = company, .scheduledAt = at});
    };
    const qint64 atFrom = scheduled(from);
    // Stored before the one in the middle of the week but expected after it, so the list must be
    // ordered by time and not by insertion.
    const qint64 lastMinute = scheduled(to.addSecs(-60));
    const qint64 middle = scheduled(from.addDays(2));
    // From here on come four rows that must stay out: one exactly at the end, one a second before
    // the start, one without a time and one of another company.
    scheduled(to);
    scheduled(from.addSecs(-1));
    scheduled(std::nullopt);
    scheduled(from.addDays(1), QStringLiteral("OTHER"));
    EXPECT_EQ(firstIds(repo->watchInRange(kCompany, from, to)), (QList<qint64>{atFrom, middle, lastMinute}))
        << "from is included, to is not";

    const auto decided = [&](ReportApprovalStatus status, std::optional<QDateTime> completedAt,
                             std::optional<QDateTime> approvedAt, QString company = kCompany) {
        return addIntervention({.companyCode = company,
                                .approvalStatus = status,
                                .approvedAt = approvedAt,
                                .completedAt = completedAt});
    };
    using S = ReportApprovalStatus;
    const QDateTime day = QDateTime::currentDateTime();
    // The waiting reports are ordered by completion, latest first: the one completed an hour ago
    // stands before the one completed two hours ago, although it was stored later.
    const qint64 olderPending = decided(S::pendingApproval, day.addSecs(-7200), std::nullopt);
    const qint64 newerPending = decided(S::pendingApproval, day.addSecs(-3600), std::nullopt);
    decided(S::pendingApproval, day, std::nullopt, QStringLiteral("OTHER"));
    // This one and the next were completed at the same moment and approved one second apart, so
    // the approval time alone can put them in order.
    const qint64 approvedEarly = decided(S::approved, day.addSecs(-7200), day.addSecs(-1));
    const qint64 approvedLate = decided(S::approved, day.addSecs(-7200), day);
    // Approved a week ago and still expected, because this list is not limited to today.
    const qint64 approvedLastWeek = decided(S::approved, day.addDays(-8), day.addDays(-7));
    // A report not yet submitted belongs in neither of the two lists.
    decided(S::notSubmitted, std::nullopt, std::nullopt);
    EXPECT_EQ(firstIds(repo->watchPendingApprovals(kCompany)), (QList<qint64>{newerPending, olderPending}));
    EXPECT_EQ(firstIds(repo->watchAllApproved(kCompany)),
              (QList<qint64>{approvedLate, approvedEarly, approvedLastWeek}));
}
