// LarvicideRepositoryImpl with the cloud out of reach: the create that
// reports its unsent push, points pushed with their campaign's company code,
// the approval steps, the deletion that takes the points and their queued
// pushes along, and the queries.
#include "campaign_repository_fixture.h"

#include "support/fake_clock.h"

using namespace campaign_testing;

namespace {

// Adds direct table reads to the base fixture, so that a test compares the stored rows with its
// expectations without going through the repository's own queries.
class LarvicideRepositoryTest : public CampaignRepositoryTest {
protected:
    // Dereferences the row unchecked, so the id must exist. After a deletion, call row() itself
    // and test the result, as the delete test does.
    LarvicideCampaign campaign(qint64 id) { return *row<LarvicideCampaignsTable>(id); }
    // The select asks for no order, so take first() from it when a campaign has one point and use
    // the size otherwise.
    QList<LarvicidePoint> pointsOf(qint64 campaignId)
    {
        const LarvicidePointsTable t;
        return awaitTask(database->select(t).where(t.campaignId.equals(campaignId)).get());
    }
};

} // namespace

TEST_F(LarvicideRepositoryTest, CreateSavesTheRowQueuesItsPushAndReportsTheIdWhenTheCloudIsOutOfReach)
{
    // Stays empty if create returns normally, which makes the assertion after the catch fail: out
    // of reach of the cloud, the id has to arrive through the exception.
    std::optional<qint64> reported;
    QString text;
    try {
        awaitTask(larvicide->create({.companyCode = kCompany, .name = QStringLiteral("Tombini")}));
    } catch (const CloudSyncFailedException &error) {
        reported = error.campaignId();
        text = QString::fromUtf8(error.what());
    }
    ASSERT_TRUE(reported);
    // The expected text is filled with the id from campaignId(), so the message and the accessor
    // must name the same campaign.
    EXPECT_EQ(text,
              QStringLiteral("CloudSyncFailedException: la campagna #%1 è stata salvata in locale ma non è "
                             "stato possibile sincronizzarla con Supabase (verrà ritentato alla prossima "
                             "modifica).")
                  .arg(*reported));

    const LarvicideCampaign stored = campaign(*reported);
    EXPECT_EQ(stored.companyCode, kCompany);
    // Columns that create was not given must be absent, not zero or an empty string: a client id
    // of 0 would fail here.
    EXPECT_EQ(stored.clientId, std::nullopt);
    EXPECT_EQ(stored.clientName, std::nullopt);
    EXPECT_EQ(stored.assignedTechnician, std::nullopt);
    EXPECT_EQ(stored.approvalStatus, ReportApprovalStatus::notSubmitted);
    EXPECT_EQ(stored.completedAt, std::nullopt);

    // One create must leave one queued push. A second entry for the same row would fail the size
    // check before the id is compared.
    const QList<PendingPush> queued = queuedPushes(QStringLiteral("larvicide_campaigns"));
    ASSERT_EQ(queued.size(), 1);
    EXPECT_EQ(queued.first().recordId, *reported);
}

TEST_F(LarvicideRepositoryTest, APointIsPushedWithItsCampaignsCompanyCode)
{
    // addPoint takes no company code, so "BETA" in the payload can come from the campaign alone.
    // It also differs from kCompany, which a hard-wired default would give.
    const qint64 id = createLarvicide(QStringLiteral("BETA"));
    awaitTask(larvicide->addPoint(id, 45.46, 9.19, true));
    const QList<LarvicidePoint> points = pointsOf(id);
    ASSERT_EQ(points.size(), 1);
    const auto payload = queuedPush(QStringLiteral("larvicide_points"), points.first().id);
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->value("company_code").toString(), QStringLiteral("BETA"));
    EXPECT_EQ(payload->value("campaign_id").toInteger(), id);
    EXPECT_EQ(payload->value("latitude").toDouble(), 45.46);
    EXPECT_EQ(payload->value("longitude").toDouble(), 9.19);
    EXPECT_TRUE(payload->value("treated").toBool());
}

TEST_F(LarvicideRepositoryTest, ApprovalStepsSetTheirColumnsAndKeepTheOthers)
{
    // The timestamps below are compared for equality, so time has to stand still between reading
    // closedAt and closing the campaign. It moves when a step sets it.
    FakeClock clock(QDateTime::fromSecsSinceEpoch(1767225600));
    const qint64 id = createLarvicide();
    const QDateTime closedAt = clock.now();

    // One row of the approval sequence. The expected fields describe the whole state after the
    // step, including what the step must leave alone.
    struct Step {
        const char *what;
        // Called from the loop and not while the array is built, so each clock.set takes effect
        // just before its own repository call.
        std::function<QCoro::Task<void>()> run;
        ReportApprovalStatus status;
        std::optional<QString> note;
        std::optional<QDateTime> completedAt;
        std::optional<QDateTime> approvedAt;
    };
    const QDateTime approvedAt = closedAt.addSecs(3600);
    // The order matters, since each step starts from the row the previous one left: the last
    // approval has a note to clear because the request for changes wrote it.
    const Step steps[] = {
        {"close", [&] { return larvicide->closeCampaign(id); }, ReportApprovalStatus::pendingApproval,
         std::nullopt, closedAt, std::nullopt},
        {"approve",
         [&] {
             clock.set(approvedAt);
             return larvicide->approve(id);
         },
         ReportApprovalStatus::approved, std::nullopt, closedAt, approvedAt},
        {"request changes",
         [&] {
             // Runs 3660 seconds after the close, yet approvedAt is expected to stay at 3600:
             // asking for changes returns the status to pendingApproval without erasing the
             // earlier approval time.
             clock.set(approvedAt.addSecs(60));
             return larvicide->requestChanges(id, QStringLiteral("manca il punto 3"));
         },
         ReportApprovalStatus::pendingApproval, QStringLiteral("manca il punto 3"), closedAt, approvedAt},
        {"approve again",
         [&] {
             // A second approval replaces the time, 3720 seconds after the close instead of 3600,
             // and clears the note, while completedAt keeps the time of the close.
             clock.set(approvedAt.addSecs(120));
             return larvicide->approve(id);
         },
         ReportApprovalStatus::approved, std::nullopt, closedAt, approvedAt.addSecs(120)},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        awaitTask(step.run());
        const LarvicideCampaign stored = campaign(id);
        EXPECT_EQ(stored.approvalStatus, step.status);
        EXPECT_EQ(stored.rejectionNote, step.note);
        EXPECT_EQ(stored.completedAt, step.completedAt);
        EXPECT_EQ(stored.approvedAt, step.approvedAt);
        EXPECT_EQ(stored.name, QStringLiteral("Tombini"));
        // The push carries the state just written.
        const auto payload =
            queuedPush(QStringLiteral("larvicide_campaigns"), id, [&](const QJsonObject &sent) {
                // Matching by id alone would accept a push that carries another state. A missing
                // or null note reads as an empty string, hence value_or on the expected side.
                return sent.value("approval_status").toString() == toName(step.status) &&
                       sent.value("rejection_note").toString() == step.note.value_or(QString());
            });
        EXPECT_TRUE(payload);
    }
}

TEST_F(LarvicideRepositoryTest, DeleteTakesThePointsAndTheirQueuedPushesAndQueuesTheCampaignsDeletion)
{
    // The control campaign: its point and its queued push must survive the removal of the other
    // one.
    const qint64 kept = createLarvicide();
    const qint64 id = createLarvicide();
    // Gives latitudes 45, 45.001 and 45.002, treated, untreated and treated, so the deletion meets
    // points of both kinds.
    for (int i = 0; i < 3; ++i) {
        awaitTask(larvicide->addPoint(id, 45 + i * 0.001, 9, i % 2 == 0));
    }
    awaitTask(larvicide->addPoint(kept, 44, 8, true));
    // Three points plus the control's one. The pushes must be in the queue before the removal, or
    // the later count of one would not show that remove took three away.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return queuedPushes(QStringLiteral("larvicide_points")).size() == 4; }));

    awaitTask(larvicide->remove(id));
    EXPECT_FALSE(row<LarvicideCampaignsTable>(id));
    EXPECT_TRUE(pointsOf(id).isEmpty());
    // The watch must deliver an empty list for a campaign that is gone, not stay silent or fail.
    EXPECT_TRUE(firstValue(larvicide->watchPoints(id)).isEmpty());
    EXPECT_TRUE(deletionQueued(QStringLiteral("larvicide_campaigns"), id));
    // Only the other campaign's point waits to be sent; nothing of the
    // deleted campaign does.
    const QList<PendingPush> points = queuedPushes(QStringLiteral("larvicide_points"));
    ASSERT_EQ(points.size(), 1);
    EXPECT_EQ(points.first().recordId, pointsOf(kept).first().id);
    // Creating the campaign queued a push of its own. Left in place, it could send the deleted row
    // to the cloud again.
    for (const PendingPush &push : queuedPushes(QStringLiteral("larvicide_campaigns"))) {
        EXPECT_NE(push.recordId, id);
    }
    EXPECT_EQ(pointsOf(kept).size(), 1);

    // An id that does not exist changes nothing and sends no deletion.
    awaitTask(larvicide->remove(424242));
    // The one entry is the deletion queued for the real campaign above, so the unknown id added
    // none.
    EXPECT_EQ(rows<PendingDeletionsTable>().size(), 1);
}

TEST_F(LarvicideRepositoryTest, QueriesFilterByExactValuesAndOrderAsStated)
{
    const qint64 first = createLarvicide();
    QTest::qWait(1100); // a later created_at second
    const qint64 second = createLarvicide();
    const qint64 otherCompany = createLarvicide(QStringLiteral("BETA"));
    // Puts the two campaigns in different approval states, so the queries below would lose one of
    // them if they filtered by state.
    awaitTask(larvicide->closeCampaign(second));

    const QList<LarvicideCampaign> all = firstValue(larvicide->watchAll(kCompany));
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].id, second) << "newest first";
    EXPECT_EQ(all[1].id, first);

    // Both campaigns of kCompany carry this technician, hence 2. The other spellings expect 0
    // because the match is case-sensitive.
    const struct {
        QString name;
        int count;
    } technicians[] = {{QStringLiteral("Luca Verdi"), 2},
                       {QStringLiteral("luca verdi"), 0},
                       {QStringLiteral("LUCA VERDI"), 0}};
    for (const auto &c : technicians) {
        EXPECT_EQ(firstValue(larvicide->watchForTechnician(kCompany, c.name)).size(), c.count)
            << c.name.toStdString();
    }

    // The client sees its campaigns in every state and of every company
    // that holds its id.
    const QList<LarvicideCampaign> forClient = firstValue(larvicide->watchForClient(7));
    QList<qint64> ids;
    for (const LarvicideCampaign &c : forClient) {
        ids << c.id;
    }
    // Compared as sets because the order of this query is not under test here.
    EXPECT_EQ(QSet<qint64>(ids.begin(), ids.end()), (QSet<qint64>{first, second, otherCompany}));
    EXPECT_TRUE(firstValue(larvicide->watchForClient(8)).isEmpty());

    // Points come in recording order even where the ids say otherwise.
    const QDateTime base = QDateTime::fromSecsSinceEpoch(1767225600);
    // Insertion order is 900, 100, 500, id order is 100, 500, 900 and time order is 500, 900, 100.
    // All three differ, so just sorting by time gives the expected list.
    const struct {
        qint64 id;
        int secondsAfterBase;
    } points[] = {{900, 20}, {100, 30}, {500, 10}};
    for (const auto &p : points) {
        // Goes straight to the database, because the addPoint calls in these tests choose neither
        // the id nor the recording time.
        awaitTask(database->insert(LarvicidePointsCompanion::insert(
            first, 45, 9, false, {.id = p.id, .recordedAt = base.addSecs(p.secondsAfterBase)})));
    }
    QList<qint64> order;
    for (const LarvicidePoint &p : firstValue(larvicide->watchPoints(first))) {
        order << p.id;
    }
    EXPECT_EQ(order, (QList<qint64>{500, 900, 100}));

    EXPECT_EQ(firstValue(larvicide->watchCampaign(first))->id, first);
    // An unknown id yields an empty value as the first emission, so a page can tell that the
    // campaign is missing instead of waiting.
    EXPECT_FALSE(firstValue(larvicide->watchCampaign(31337)));
}
