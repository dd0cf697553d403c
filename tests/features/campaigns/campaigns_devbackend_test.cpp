// The campaign repositories against the backend stand-in: creation online
// and offline (the queued push and route upload, sent once the network is
// back, and the route's object in the file store), the life of an adulticide
// campaign with the cloud row after each push, and the deletion of a
// larvicide campaign whose points were recorded online and offline.
#include "core/cloud/cloud_sync_fixture.h"

#include "core/cloud/cloud_row_maps.h"
#include "core/cloud/supabase_storage_service.h"
#include "core/utils/geo_path_codec.h"
#include "core/utils/geo_path_gzip_codec.h"
#include "core/utils/kml_gzip_codec.h"
#include "core/utils/polyline_codec.h"
#include "features/campaigns/data/repositories/adulticide_repository_impl.h"
#include "features/campaigns/data/repositories/larvicide_repository_impl.h"
#include "features/campaigns/domain/exceptions/cloud_sync_failed_exception.h"

using namespace cloud_sync_testing;

namespace {

const QString kKml = QStringLiteral("<kml><Placemark><coordinates>9.1,45.2,0 9.2,45.3,0</coordinates>"
                                    "</Placemark><name>Argine è</name></kml>");

class CampaignsSyncTest : public CloudSyncFixture {
protected:
    void prepare() override
    {
        // The base creates the database, client and service that the objects below are built on,
        // so it has to run first.
        CloudSyncFixture::prepare();
        // Storage shares the client with the sync service, so one sign-in serves both the rows and
        // the files.
        storage = std::make_shared<SupabaseStorageService>(database, CloudFiles::forBackend(client),
                                                           dir.filePath(QStringLiteral("documents")));
        larvicide = std::make_shared<LarvicideRepositoryImpl>(database, service);
        adulticide = std::make_shared<AdulticideRepositoryImpl>(database, service, storage);
        // Without a signed-in session the creates in the tests could not reach the cloud.
        signInOffice();
    }
    void TearDown() override
    {
        // A test may end while routes are still cut; restoring them lets the remaining work finish
        // within the wait below.
        goOnline();
        // The pushes and transfers the repositories started end before the
        // stand-in is reset.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // Work in progress holds its own reference to its repository, so a count of one
                // means that only the fixture's pointer is left. File transfers are tracked
                // separately by the storage service.
                return larvicide.use_count() == 1 && adulticide.use_count() == 1 && !storage->isProcessing();
            },
            10000));
    }

    // Tables, the file function and the object store all stop answering.
    void goFullyOffline()
    {
        goOffline("/rest/v1/*");
        goOffline("/functions/v1/*");
    }
    // Sends what waits in the push queue and the file queue.
    void sendQueues()
    {
        awaitTask(service->processPushQueue(database));
        // A pass over the files may already be running, so its end is awaited before a new one is
        // started.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !storage->isProcessing(); }, 10000));
        awaitTask(storage->processQueue());
    }
    QList<PendingUpload> queuedUploads()
    {
        const PendingUploadsTable t;
        return awaitTask(database->select(t).get());
    }
    // The object's bytes and content type, read back through a signed URL.
    std::pair<QByteArray, QString> storedObject(const QString &bucket, const QString &path)
    {
        const auto granted =
            operatorApi().post("/functions/v1/vantoro-files",
                               QJsonObject{{"action", "download-url"}, {"bucket", bucket}, {"path", path}});
        // A refused grant gives empty bytes and an empty type; the case without a route file
        // accepts this as proof that nothing was stored.
        if (granted.status != 200) {
            return {};
        }
        // The granted address is fetched as it stands, so the bytes come from the object store the
        // way a downloading device would get them.
        const auto body =
            operatorApi().sendUrl("GET", granted.object().value("url").toString().toStdString());
        const auto type = body.headers.find("Content-Type");
        return {QByteArray::fromStdString(body.body),
                type == body.headers.end() ? QString() : QString::fromStdString(type->second)};
    }
    bool waitForCloud(const QString &table, qint64 id, const std::function<bool(const QJsonObject &)> &accept)
    {
        // While the row does not exist, accept gets an empty object, so a condition has to hold up
        // without any keys.
        return QTest::qWaitFor([&] { return accept(cloudRow(table, id)); }, 10000);
    }
    AdulticideCampaign adulticideRow(qint64 id)
    {
        // getSingle() expects the row to exist; use this only for a campaign that has not been
        // deleted.
        const AdulticideCampaignsTable t;
        return awaitTask(database->select(t).where(t.id.equals(id)).getSingle());
    }

    std::shared_ptr<SupabaseStorageService> storage;
    std::shared_ptr<LarvicideRepositoryImpl> larvicide;
    std::shared_ptr<AdulticideRepositoryImpl> adulticide;
};

} // namespace

TEST_F(CampaignsSyncTest, CreateOnlineAndOfflineReachesTheCloudWithTheRouteFile)
{
    enum class Kind { larvicide, adulticide };
    // The cases share one database and run in order. Each must leave both queues empty, or the
    // exact counts in the next offline case would be wrong.
    const struct {
        const char *what;
        Kind kind;
        std::optional<QString> kml;
        bool online;
    } cases[] = {
        {"larvicide online", Kind::larvicide, std::nullopt, true},
        {"larvicide offline", Kind::larvicide, std::nullopt, false},
        {"adulticide with a route online", Kind::adulticide, kKml, true},
        {"adulticide with a route offline", Kind::adulticide, kKml, false},
        {"adulticide with an empty route offline", Kind::adulticide, QString(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString table = c.kind == Kind::larvicide ? QStringLiteral("larvicide_campaigns")
                                                        : QStringLiteral("adulticide_campaigns");
        if (!c.online) {
            // Cut before the create, so that its very first push fails and the queues fill.
            goFullyOffline();
        }
        // Zero stands for no id yet. The id comes either from the return value or from the
        // exception, since a create whose push failed has still saved the campaign locally.
        qint64 id = 0;
        bool reportedUnsent = false;
        try {
            if (c.kind == Kind::larvicide) {
                id = awaitTask(
                    larvicide->create({.companyCode = kCompany, .name = QStringLiteral("Tombini")}));
            } else {
                id = awaitTask(adulticide->create(
                    {.companyCode = kCompany, .kmlTrackBase = c.kml, .name = QStringLiteral("Zanzare")}));
            }
        } catch (const CloudSyncFailedException &error) {
            reportedUnsent = true;
            id = error.campaignId();
        }
        ASSERT_NE(id, 0);
        // The report must match the network exactly: an online create that throws is as wrong as
        // an offline one that stays silent.
        EXPECT_EQ(reportedUnsent, !c.online);

        const bool withFile = c.kml && !c.kml->isEmpty();
        // The object's name follows from company and campaign id alone, so it can be worked out
        // without asking the repository; id 12 would give ACME/campaign-kml/12.kmz.
        const QString remotePath = QStringLiteral("ACME/campaign-kml/%1.kmz").arg(id);
        if (!c.online) {
            const QList<PendingPush> pushes = queuedPushes();
            // Only the campaign's row waits here; the route file has a queue of its own and adds
            // no second push.
            ASSERT_EQ(pushes.size(), 1);
            EXPECT_EQ(pushes.first().recordId, id);
            EXPECT_EQ(pushes.first().targetTableName, table);
            const QList<PendingUpload> uploads = queuedUploads();
            ASSERT_EQ(uploads.size(), withFile ? 1 : 0);
            if (withFile) {
                EXPECT_EQ(uploads.first().remotePath, remotePath);
            }
            goOnline();
            // Being online again sends nothing by itself at this point. This also proves that the
            // row found later came from the queue and not from the failed create.
            EXPECT_TRUE(cloudRow(table, id).isEmpty());
            sendQueues();
        }
        EXPECT_TRUE(waitForCloud(table, id, [](const QJsonObject &row) { return !row.isEmpty(); }));
        // Waits for both queues, since the file's transfer can end later than the row's push, and
        // the object is read right after this.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return queuedPushes().isEmpty() && queuedUploads().isEmpty(); }, 10000));
        if (c.kind == Kind::adulticide) {
            const QJsonObject cloud = cloudRow(table, id);
            if (withFile) {
                EXPECT_EQ(cloud.value("kml_remote_path").toString(), remotePath);
            } else {
                // An empty route must leave the column null, so that no device looks for a file
                // that was never uploaded.
                EXPECT_TRUE(cloud.value("kml_remote_path").isNull());
            }
            // Asked for in the case without a file too, at the name it would have had, to show
            // that no empty object was uploaded.
            const auto [bytes, contentType] = storedObject(QStringLiteral("campaign-kml"), remotePath);
            if (withFile) {
                EXPECT_EQ(contentType, QStringLiteral("application/gzip"));
                // The route's text contains a non-ASCII letter, so an encoding slip in compression
                // or upload would break this comparison.
                EXPECT_EQ(decompressKmlBytes(bytes), kKml);
            } else {
                EXPECT_TRUE(bytes.isEmpty());
            }
        }
    }
}

TEST_F(CampaignsSyncTest, TheLifeOfAnAdulticideCampaignReachesTheCloudAtEveryPush)
{
    const qint64 id = awaitTask(adulticide->create({.assignedTechnician = QStringLiteral("Tecnico ACME"),
                                                    .companyCode = kCompany,
                                                    .name = QStringLiteral("Zanzare")}));
    using T = CampaignTrackingStatus;
    using A = ReportApprovalStatus;
    // pushed: the step pushes the row (every step but a single fix).
    struct Step {
        const char *what;
        std::function<QCoro::Task<void>()> run;
        // False for single fixes, which are stored locally and reach the cloud with the next
        // pushed step.
        bool pushed;
        T tracking;
        A approval;
        int points;
    };
    const auto fix = [&](double latitude, double longitude, double speed) {
        // The inner function runs long after fix() has returned, so it takes its numbers and the
        // id by copy.
        return [this, id, latitude, longitude, speed] {
            return adulticide->appendPoint(id, latitude, longitude, speed);
        };
    };
    // The steps build on one another: each starts from the row the previous one left, and the last
    // three columns are the state expected after it. The point count therefore never falls, and
    // pausing or resuming leaves it at 2. The third fix lies south of the equator and west of
    // Greenwich, by only 0.00001 degrees in latitude, to test signs and the smallest step a
    // five-decimal polyline can hold.
    const Step steps[] = {
        {"start", [&] { return adulticide->startTracking(id); }, true, T::tracking, A::notSubmitted, 0},
        {"first fix", fix(45.4642, 9.19, 1.25), false, T::tracking, A::notSubmitted, 1},
        {"second fix", fix(45.4651, 9.1912, 1.5), false, T::tracking, A::notSubmitted, 2},
        {"pause", [&] { return adulticide->pauseTracking(id); }, true, T::paused, A::notSubmitted, 2},
        {"resume", [&] { return adulticide->startTracking(id); }, true, T::tracking, A::notSubmitted, 2},
        {"fix after the pause", fix(-0.00001, -0.5, 0.0), false, T::tracking, A::notSubmitted, 3},
        {"stop", [&] { return adulticide->stopAndSave(id); }, true, T::completed, A::pendingApproval, 3},
        {"request changes",
         [&] { return adulticide->requestChanges(id, QStringLiteral("rifare il tratto 2")); }, true,
         T::completed, A::pendingApproval, 3},
        {"approve", [&] { return adulticide->approve(id); }, true, T::completed, A::approved, 3},
        {"request changes after approval",
         [&] { return adulticide->requestChanges(id, QStringLiteral("ancora")); }, true, T::completed,
         A::pendingApproval, 3},
    };
    std::optional<QDateTime> firstStart;
    std::optional<QDateTime> approvedAt;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        // Moves the time by more than a minute before each step, so a start or approval time that
        // was wrongly rewritten could not equal the old one by chance.
        clock.advanceSecs(61);
        // Counted before the step runs, as the baseline for showing that a fix adds no request.
        const int upsertsBefore = loggedRequests("POST", "/rest/v1/adulticide_campaigns", true);
        awaitTask(step.run());
        const AdulticideCampaign local = adulticideRow(id);
        EXPECT_EQ(local.trackingStatus, step.tracking);
        EXPECT_EQ(local.approvalStatus, step.approval);
        const QList<TimedGeoPoint> path = decodeGeoPath(local.technicianPathJson.value_or(QString()));
        EXPECT_EQ(path.size(), step.points);
        // Taken from the first step; the resume three steps later calls startTracking() again and
        // must not change it.
        if (!firstStart) {
            firstStart = local.startedAt;
        }
        EXPECT_EQ(local.startedAt, firstStart) << "a resume keeps the first start";
        // Stays empty until the approval, so the steps before it also check that no approval time
        // is set early.
        if (step.approval == A::approved) {
            approvedAt = local.approvedAt;
        }
        EXPECT_EQ(local.approvedAt, approvedAt) << "a change request keeps the approval time";

        if (!step.pushed) {
            // Gives a push started in the background time to show up in the log before the counts
            // are compared.
            QTest::qWait(50);
            EXPECT_EQ(loggedRequests("POST", "/rest/v1/adulticide_campaigns", true), upsertsBefore)
                << "a fix is not pushed";
            continue;
        }
        // The cloud row holds what the push of the local row sends.
        const QJsonObject sent = CloudRowMaps::adulticideCampaign(local);
        ASSERT_TRUE(
            waitForCloud(QStringLiteral("adulticide_campaigns"), id,
                         [&](const QJsonObject &cloud) { return differingKeys(sent, cloud).isEmpty(); }))
            << differingKeys(sent, cloudRow(QStringLiteral("adulticide_campaigns"), id))
                   .join(", ")
                   .toStdString();
        const QJsonObject cloud = cloudRow(QStringLiteral("adulticide_campaigns"), id);
        // After the start no fix has been stored yet, so there is no path to decode.
        if (path.isEmpty()) {
            continue;
        }
        // Both forms give the local positions; the compressed one also the
        // times and speeds.
        const QList<GeoPoint> positions = decodePolyline(cloud.value("technician_path_encoded").toString());
        ASSERT_EQ(positions.size(), path.size());
        for (int i = 0; i < path.size(); ++i) {
            // A polyline rounds to five decimals, so a position may be off by half of 0.00001,
            // which is the tolerance here. The compressed form below is compared exactly instead.
            EXPECT_NEAR(positions[i].latitude, path[i].point.latitude, 0.000005);
            EXPECT_NEAR(positions[i].longitude, path[i].point.longitude, 0.000005);
        }
        EXPECT_EQ(decompressBase64GzipGeoPath(cloud.value("technician_path_points_gz").toString()), path);
    }
}

TEST_F(CampaignsSyncTest, ADeletedLarvicideCampaignTakesItsCloudPointsAndSendsNoQueuedOne)
{
    const qint64 id =
        awaitTask(larvicide->create({.companyCode = kCompany, .name = QStringLiteral("Tombini")}));
    awaitTask(larvicide->addPoint(id, 45.1, 9.1, true));
    awaitTask(larvicide->addPoint(id, 45.2, 9.2, false));
    const auto cloudPoints = [&] {
        return operatorApi().get("/rest/v1/larvicide_points?campaign_id=eq." + std::to_string(id)).array();
    };
    // Both pushes must have landed before the network is cut; a late one would end up in the queue
    // and spoil the count of two further down.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cloudPoints().size() == 2; }, 10000));
    for (const QJsonValue &point : cloudPoints()) {
        // addPoint() is not given a company, so the code in the cloud row has to come from what is
        // stored for the campaign.
        EXPECT_EQ(point.toObject().value("company_code").toString(), kCompany);
    }

    goFullyOffline();
    awaitTask(larvicide->addPoint(id, 45.3, 9.3, true));
    awaitTask(larvicide->addPoint(id, 45.4, 9.4, true));
    // The online points have left the queue by now, so these two are the ones recorded offline.
    ASSERT_TRUE(QTest::qWaitFor([&] { return queuedPushes().size() == 2; }, 10000));
    awaitTask(larvicide->remove(id));
    // Removing the campaign drops its waiting points at once, while still offline; sent later,
    // they would belong to a campaign that no longer exists.
    EXPECT_TRUE(queuedPushes().isEmpty());
    // The cloud deletion is queued, and its first attempt fails, after the
    // local delete has returned.
    ASSERT_TRUE(QTest::qWaitFor([&] { return queuedDeletions().size() == 1; }, 10000));
    // The failing attempt should be over before the network returns; otherwise it could succeed
    // late and hide whether the queue works.
    QTest::qWait(200);

    // Empties the request log, which already holds the posts of the first two points, so that the
    // last check counts only what is sent from here on.
    api().send("DELETE", "/__control/requests", {}, {}, false);
    goOnline();
    // The deletion goes first, then the push queue, which gives any point wrongly left in it the
    // chance to be sent and noticed.
    awaitTask(service->processDeletionQueue(database));
    awaitTask(service->processPushQueue(database));
    EXPECT_TRUE(queuedDeletions().isEmpty());
    EXPECT_TRUE(cloudRow(QStringLiteral("larvicide_campaigns"), id).isEmpty());
    // Only the campaign was removed by the test, so its two cloud points must have gone along with
    // it.
    EXPECT_TRUE(cloudPoints().isEmpty());
    // An empty cloud table alone could also mean that points were sent and then deleted; no post
    // in the log rules that out.
    EXPECT_EQ(loggedRequests("POST", "/rest/v1/larvicide_points"), 0);
}
