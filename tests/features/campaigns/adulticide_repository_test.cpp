// AdulticideRepositoryImpl with the cloud out of reach: the planned route's
// file and upload, the create that is taken back when its route cannot be
// stored, the recorded path and its length (also with appends started
// without waiting), fixes that are refused or kept without speed, the
// deletion and the client's query.
#include "campaign_repository_fixture.h"

#include "core/utils/geo_distance.h"
#include "core/utils/geo_path_codec.h"
#include "core/utils/kml_gzip_codec.h"
#include "support/fake_clock.h"

#include <QDir>

#include <cmath>
#include <limits>

using namespace campaign_testing;

namespace {

// The accented letter lies outside ASCII, so the comparisons with the stored column and with the
// unpacked copy also show that the text keeps its encoding.
const QString kKml = QStringLiteral("<kml><coordinates>9.1,45.2,0 9.2,45.3,0</coordinates> è</kml>");

class AdulticideRepositoryTest : public CampaignRepositoryTest {
protected:
    // Reads the row again on each call, so a test sees what the database holds at that moment. A
    // campaign without a path hands the decoder an empty string.
    QList<TimedGeoPoint> pathOf(qint64 id)
    {
        return decodeGeoPath(adulticideRow(id).technicianPathJson.value_or(QString()));
    }
};

} // namespace

TEST_F(AdulticideRepositoryTest, CreateWithARouteWritesItsCompressedCopyQueuesItsUploadAndItsPush)
{
    const qint64 id = createAdulticide(kKml);
    EXPECT_EQ(adulticideRow(id).kmlTrackBase, kKml);

    // The path is spelled out here instead of being asked from the repository, so the folder name
    // and the file name by campaign id are pinned down as well.
    const QString local = QDir(documents).filePath(QStringLiteral("campaign_kml_cache/%1.kmz").arg(id));
    QFile file(local);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(decompressKmlBytes(file.readAll()), kKml);

    const QList<PendingUpload> uploads = rows<PendingUploadsTable>();
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads.first().bucketId, QStringLiteral("campaign-kml"));
    // The remote path repeats the bucket id as a folder below the company code. The push payload
    // checked further down must carry exactly this string, or the cloud row would point at a file
    // other than the uploaded one.
    EXPECT_EQ(uploads.first().remotePath, QStringLiteral("ACME/campaign-kml/%1.kmz").arg(id));
    EXPECT_EQ(uploads.first().contentType, QStringLiteral("application/gzip"));
    EXPECT_EQ(uploads.first().localFilePath, local);

    const auto payload = queuedPush(QStringLiteral("adulticide_campaigns"), id);
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->value("kml_remote_path").toString(),
              QStringLiteral("ACME/campaign-kml/%1.kmz").arg(id));
    // The push names the uploaded file instead of carrying the route's text. The key has to be
    // absent; a null value under it would fail this check.
    EXPECT_FALSE(payload->contains("kml_track_base"));
    EXPECT_TRUE(payload->value("technician_path_encoded").isNull());
}

TEST_F(AdulticideRepositoryTest, AnEmptyOrMissingRouteIsStoredAsGivenWithNoFileAndNoUpload)
{
    // An optional that holds an empty string differs from an optional that holds nothing, so
    // comparing the stored column with the case's own value catches a create that turns one into
    // the other.
    const struct {
        const char *what;
        std::optional<QString> kml;
    } cases[] = {{"empty", QString()}, {"none", std::nullopt}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 id = createAdulticide(c.kml);
        EXPECT_EQ(adulticideRow(id).kmlTrackBase, c.kml);
        const auto payload = queuedPush(QStringLiteral("adulticide_campaigns"), id);
        ASSERT_TRUE(payload);
        EXPECT_TRUE(payload->value("kml_remote_path").isNull());
    }
    // Checked once after both cases, so neither may have queued an upload, and not even the cache
    // folder may have been made for them.
    EXPECT_TRUE(rows<PendingUploadsTable>().isEmpty());
    EXPECT_FALSE(QDir(documents).exists(QStringLiteral("campaign_kml_cache")));
}

TEST_F(AdulticideRepositoryTest, ACreateWhoseRouteCannotBeWrittenLeavesNothingBehind)
{
    // A plain file where the cache folder belongs: the copy cannot be written.
    ASSERT_TRUE(QDir().mkpath(documents));
    QFile blocker(QDir(documents).filePath(QStringLiteral("campaign_kml_cache")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    EXPECT_THROW(awaitTask(adulticide->create(
                     {.companyCode = kCompany, .kmlTrackBase = kKml, .name = QStringLiteral("Zanzare")})),
                 std::runtime_error);
    // All three tables have to be empty: a campaign row left here would stand beside the one the
    // retry makes, and a queued upload or push would refer to a campaign whose create had failed.
    EXPECT_TRUE(rows<AdulticideCampaignsTable>().isEmpty());
    EXPECT_TRUE(rows<PendingUploadsTable>().isEmpty());
    EXPECT_TRUE(rows<PendingPushesTable>().isEmpty());

    // Once the folder can be written, the same create makes one campaign.
    ASSERT_TRUE(QFile::remove(blocker.fileName()));
    const qint64 id = createAdulticide(kKml);
    ASSERT_EQ(rows<AdulticideCampaignsTable>().size(), 1);
    EXPECT_EQ(rows<AdulticideCampaignsTable>().first().id, id);
}

TEST_F(AdulticideRepositoryTest, StatusStepsFollowTheLifeOfACampaign)
{
    // The steps set this clock themselves, so stored times can be compared for equality instead of
    // within a tolerance. A step at minute 20 expects exactly t0 plus 1200 seconds.
    FakeClock clock(QDateTime::fromMSecsSinceEpoch(1767225600000));
    const qint64 id = createAdulticide();
    const QDateTime t0 = clock.now();
    // One step of the table: the call to make and the complete state expected after it, including
    // the fields the call must leave alone.
    struct Step {
        const char *what;
        std::function<QCoro::Task<void>()> run;
        CampaignTrackingStatus tracking;
        ReportApprovalStatus approval;
        std::optional<QDateTime> startedAt;
        std::optional<QDateTime> completedAt;
        std::optional<QDateTime> approvedAt;
        std::optional<QString> note;
    };
    const auto at = [&](int minutes) { return t0.addSecs(minutes * 60); };
    // Wraps a call so that the clock moves only when the step runs; building the table neither
    // changes the time nor starts a task. The minutes and the call are captured by copy because
    // these parameters are gone by the time the step runs.
    const auto later = [&](int minutes, std::function<QCoro::Task<void>()> run) {
        return [&clock, at, minutes, run] {
            clock.set(at(minutes));
            return run();
        };
    };
    using T = CampaignTrackingStatus;
    using A = ReportApprovalStatus;
    // The steps work on one campaign, each starting from the state the previous one left, so their
    // order matters. The start time is set once: the resume at minute 9 still expects minute 0.
    // Requesting changes at minute 40 puts the approval back to pending and stores the note, but
    // keeps the completion time of minute 20 and the approval time of minute 30.
    const Step steps[] = {
        {"start",
         later(0, [&] { return adulticide->startTracking(id); }),
         T::tracking,
         A::notSubmitted,
         at(0),
         {},
         {},
         {}},
        {"pause",
         later(5, [&] { return adulticide->pauseTracking(id); }),
         T::paused,
         A::notSubmitted,
         at(0),
         {},
         {},
         {}},
        {"resume",
         later(9, [&] { return adulticide->startTracking(id); }),
         T::tracking,
         A::notSubmitted,
         at(0),
         {},
         {},
         {}},
        {"pause again",
         later(12, [&] { return adulticide->pauseTracking(id); }),
         T::paused,
         A::notSubmitted,
         at(0),
         {},
         {},
         {}},
        {"stop while paused",
         later(20, [&] { return adulticide->stopAndSave(id); }),
         T::completed,
         A::pendingApproval,
         at(0),
         at(20),
         {},
         {}},
        {"approve",
         later(30, [&] { return adulticide->approve(id); }),
         T::completed,
         A::approved,
         at(0),
         at(20),
         at(30),
         {}},
        {"request changes",
         later(40, [&] { return adulticide->requestChanges(id, QStringLiteral("percorso corto")); }),
         T::completed, A::pendingApproval, at(0), at(20), at(30), QStringLiteral("percorso corto")},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        awaitTask(step.run());
        const AdulticideCampaign stored = adulticideRow(id);
        EXPECT_EQ(stored.trackingStatus, step.tracking);
        EXPECT_EQ(stored.approvalStatus, step.approval);
        EXPECT_EQ(stored.startedAt, step.startedAt);
        EXPECT_EQ(stored.completedAt, step.completedAt);
        EXPECT_EQ(stored.approvedAt, step.approvedAt);
        EXPECT_EQ(stored.rejectionNote, step.note);
    }
}

TEST_F(AdulticideRepositoryTest, TheLengthJoinsEachFixToTheLastOneAlsoAcrossAPause)
{
    const qint64 id = createAdulticide();
    awaitTask(adulticide->startTracking(id));
    awaitTask(adulticide->appendPoint(id, 45.0, 9.0, 1.5));
    EXPECT_EQ(adulticideRow(id).lengthMeters, 0.0) << "the first fix adds nothing";

    awaitTask(adulticide->appendPoint(id, 45.001, 9.0, 1.5));
    // Pausing and resuming between the second and third fix must not begin a new stretch: the
    // third fix is still joined to the second.
    awaitTask(adulticide->pauseTracking(id));
    awaitTask(adulticide->startTracking(id));
    awaitTask(adulticide->appendPoint(id, 45.001, 9.001, 2.0));
    // Two legs of 0.001 degrees, about 111 m north and about 79 m east at this latitude, so
    // roughly 190 m. They are added in the order the fixes arrive, which lets the sum match to
    // within a few units in the last place.
    const double expected =
        haversineMeters({45.0, 9.0}, {45.001, 9.0}) + haversineMeters({45.001, 9.0}, {45.001, 9.001});
    EXPECT_DOUBLE_EQ(adulticideRow(id).lengthMeters, expected);

    const QList<TimedGeoPoint> path = pathOf(id);
    ASSERT_EQ(path.size(), 3);
    EXPECT_EQ(path[2].point, (GeoPoint{45.001, 9.001}));
    EXPECT_EQ(path[2].speed, 2.0);
    // The text is what the encoder writes for these points.
    EXPECT_EQ(adulticideRow(id).technicianPathJson, encodeGeoPath(path));
}

TEST_F(AdulticideRepositoryTest, AppendsStartedWithoutWaitingLandInCallOrder)
{
    const qint64 id = createAdulticide();
    constexpr int kFixes = 200;
    // Holds the outcome of each started append, so that all 200 can be under way before the first
    // one is waited for.
    std::vector<std::shared_ptr<task_driver::OutcomeOf<void>>> appends;
    for (int i = 0; i < kFixes; ++i) {
        // The index goes into both the latitude and the speed, so a lost, doubled or swapped fix
        // shows up at its position in the path.
        appends.push_back(task_driver::start(adulticide->appendPoint(id, 45.0 + i * 1e-4, 9.0, i)));
    }
    for (const auto &append : appends) {
        ASSERT_TRUE(task_driver::runUntilDone(*append, 10000));
        ASSERT_FALSE(append->error);
    }
    const QList<TimedGeoPoint> path = pathOf(id);
    ASSERT_EQ(path.size(), kFixes);
    double expected = 0;
    for (int i = 0; i < kFixes; ++i) {
        EXPECT_EQ(path[i].point.latitude, 45.0 + i * 1e-4) << i;
        EXPECT_EQ(path[i].speed, double(i));
        if (i > 0) {
            expected += haversineMeters(path[i - 1].point, path[i].point);
        }
    }
    // The stored length is a running sum of 199 legs of about 11 m each, some 2.2 km in all, so it
    // is compared with a small tolerance.
    EXPECT_NEAR(adulticideRow(id).lengthMeters, expected, 1e-6);
}

TEST_F(AdulticideRepositoryTest, FixesWithoutAFiniteSpeedAreKeptAndOnesWithoutAFinitePositionAreRefused)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    const qint64 id = createAdulticide();
    // A speed that is not a number or is infinite costs only the speed; the position is still
    // worth keeping, so both appends must succeed.
    awaitTask(adulticide->appendPoint(id, 45.0, 9.0, nan));
    awaitTask(adulticide->appendPoint(id, 45.0, 9.001, inf));
    const QList<TimedGeoPoint> path = pathOf(id);
    ASSERT_EQ(path.size(), 2);
    EXPECT_EQ(path[0].speed, std::nullopt);
    EXPECT_EQ(path[1].speed, std::nullopt);
    // JSON has no way to write NaN or infinity, so the speed key has to be left out of the text
    // altogether.
    EXPECT_FALSE(adulticideRow(id).technicianPathJson->contains(QStringLiteral("spd")));

    const AdulticideCampaign before = adulticideRow(id);
    // Each pair has one bad coordinate and one good one, so a check of the latitude alone or the
    // longitude alone would let some of them through.
    const struct {
        double latitude;
        double longitude;
    } refused[] = {{nan, 9}, {45, nan}, {inf, 9}, {45, -inf}};
    for (const auto &fix : refused) {
        EXPECT_THROW(awaitTask(adulticide->appendPoint(id, fix.latitude, fix.longitude, 1)),
                     std::invalid_argument);
    }
    // The whole row is compared with the copy read after the two accepted fixes, so a refused fix
    // may not touch the path, the length or any other column.
    EXPECT_EQ(adulticideRow(id), before);
}

TEST_F(AdulticideRepositoryTest, APathWrittenElsewhereIsReadInFullAndABrokenOneIsLeftAlone)
{
    const qint64 id = createAdulticide();
    // This append comes before the pull on purpose: a repository that went on from a last point or
    // length remembered from here would fail the checks below.
    awaitTask(adulticide->appendPoint(id, 45.0, 9.0, 1));
    // A pull replaces the path with a longer one recorded on another device.
    const QList<TimedGeoPoint> pulled = {
        {{44.0, 8.0}, QDateTime::fromMSecsSinceEpoch(1000), std::nullopt},
        {{44.001, 8.0}, QDateTime::fromMSecsSinceEpoch(2000), 3.0},
    };
    AdulticideCampaignsCompanion change;
    change.technicianPathJson = std::optional<QString>(encodeGeoPath(pulled));
    // A round figure that differs slightly from the distance computed for the two pulled points.
    // The next append must give 111.0 plus one leg, which shows that the stored length is extended
    // and not worked out again from the path.
    change.lengthMeters = 111.0;
    const AdulticideCampaignsTable t;
    // Written straight to the database, past the repository, which therefore gets no call telling
    // it that the path has changed.
    awaitTask(database->update(change, t.id.equals(id)));

    awaitTask(adulticide->appendPoint(id, 44.002, 8.0, 1));
    const QList<TimedGeoPoint> path = pathOf(id);
    ASSERT_EQ(path.size(), 3);
    EXPECT_EQ(path[0], pulled[0]);
    EXPECT_EQ(path[1], pulled[1]);
    EXPECT_DOUBLE_EQ(adulticideRow(id).lengthMeters, 111.0 + haversineMeters({44.001, 8.0}, {44.002, 8.0}));

    // Valid JSON, but the point has no longitude. The append has to fail and leave the text as it
    // is, because writing a new path over it would destroy what was recorded.
    change.technicianPathJson = std::optional<QString>(QStringLiteral("[{\"lat\":1}]"));
    awaitTask(database->update(change, t.id.equals(id)));
    EXPECT_THROW(awaitTask(adulticide->appendPoint(id, 44.003, 8.0, 1)), GeoPathFormatError);
    EXPECT_EQ(adulticideRow(id).technicianPathJson, QStringLiteral("[{\"lat\":1}]"));

    EXPECT_ANY_THROW(awaitTask(adulticide->appendPoint(987654, 44.0, 8.0, 1))) << "no such campaign";
    EXPECT_ANY_THROW(awaitTask(adulticide->startTracking(987654)));
}

TEST_F(AdulticideRepositoryTest, DeleteQueuesTheCloudDeletionOnlyForAnExistingCampaignAndKeepsTheRouteFile)
{
    const qint64 id = createAdulticide(kKml);
    awaitTask(adulticide->remove(id));
    EXPECT_FALSE(row<AdulticideCampaignsTable>(id));
    EXPECT_TRUE(deletionQueued(QStringLiteral("adulticide_campaigns"), id));
    EXPECT_TRUE(QFile::exists(adulticide->kmlLocalPath(id)));

    // The second removal finds no row. It must pass without an error and without queuing another
    // deletion, so the count stays at one.
    awaitTask(adulticide->remove(id));
    EXPECT_EQ(rows<PendingDeletionsTable>().size(), 1);
}

TEST_F(AdulticideRepositoryTest, AClientSeesOnlyApprovedCampaigns)
{
    const qint64 pending = createAdulticide();
    // Stopping leaves the campaign waiting for approval, which is not enough for the client to see
    // it.
    awaitTask(adulticide->stopAndSave(pending));
    EXPECT_TRUE(firstValue(adulticide->watchApprovedForClient(7)).isEmpty());

    const qint64 approved = createAdulticide();
    // Approval alone decides what the client sees: this campaign was never started or stopped and
    // still appears.
    awaitTask(adulticide->approve(approved));
    const QList<AdulticideCampaign> shown = firstValue(adulticide->watchApprovedForClient(7));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().id, approved);
    // The technician's name is matched with its letter case, and the approval state plays no part:
    // the exact name finds both the pending and the approved campaign.
    EXPECT_EQ(firstValue(adulticide->watchForTechnician(kCompany, QStringLiteral("luca verdi"))).size(), 0);
    EXPECT_EQ(firstValue(adulticide->watchForTechnician(kCompany, QStringLiteral("Luca Verdi"))).size(), 2);
}
