// The technician's campaign screens against the backend stand-in, with the
// phone's location and foreground service faked: the cloud row after Stop
// holds every fix, also when a full sync ran while recording; deleting the
// campaign on the device while recording ends the recorder quietly, with no
// error per fix; and a pull of the
// campaigns list brings a campaign the office just made on its own device.
#include "core/cloud/backend_client_setup.h"
#include "core/cloud/cloud_sync_service_provider.h"
#include "core/cloud/supabase_storage_service.h"
#include "core/database/app_database_provider.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/location/location_helper.h"
#include "core/session/session_providers.h"
#include "core/utils/geo_path_codec.h"
#include "core/utils/geo_path_gzip_codec.h"
#include "features/campaigns/data/repositories/adulticide_repository_impl.h"
#include "features/campaigns/domain/exceptions/cloud_sync_failed_exception.h"
#include "features/campaigns/presentation/providers/adulticide_route_recorder.h"
#include "features/campaigns/presentation/providers/campaign_providers.h"
#include "features/campaigns/presentation/screens/technician_campaigns_view_model.h"

#include "core/cloud/cloud_sync_sign_in.h"
#include "devbackend/devbackend_fixture.h"
#include "support/await_task.h"
#include "support/fake_credential_store.h"
#include "support/fake_foreground_service.h"
#include "support/fake_location_service.h"
#include "support/fake_permission_service.h"
#include "support/scoped_env.h"

#include <QTemporaryDir>
#include <QTest>

using namespace devbackend_testing;

namespace {

const QString kCompany = QStringLiteral("ACME");
const QString kTechnician = QStringLiteral("Tecnico ACME");

class CampaignRecordingSyncTest : public DevBackendTest {
protected:
    void prepare() override
    {
        ASSERT_TRUE(dataHome.isValid());
        ASSERT_TRUE(officeDir.isValid());
        // Set before the container exists, so data paths resolved through this variable land in
        // the temporary folder.
        env.set("XDG_DATA_HOME", dataHome.path().toUtf8());
        seedCompany("ACME", 1000);
        // Keeps escaped errors as text for the check in TearDown. The deletion test relies on it:
        // an append that failed after the row was gone would show up here and not in the test
        // body.
        previousHandler = UncaughtErrors::setHandler([this](std::exception_ptr error, const QString &) {
            uncaughtErrors.append(UncaughtErrors::describe(error));
            return true;
        });
        // Both the current state and the answer to a request are granted, so starting a recording
        // is never held up by a permission.
        for (DevicePermission permission : {DevicePermission::notification, DevicePermission::locationWhenInUse}) {
            permissions.states.insert(permission, PermissionStatus::granted);
            permissions.requestAnswers.insert(permission, PermissionStatus::granted);
        }
        // The position the phone has before any fix is fed; feed() counts its steps north from
        // here.
        location->position = FakeLocationService::at(45.4642, 9.19);
        // This state is static and would otherwise carry over from an earlier test in the same
        // process.
        GpsForegroundService::resetInitializationForTests();

        // The technician's phone.
        container.emplace();
        // The client has to be in place before the cloud session further down can sign in with it.
        awaitTask(initializeBackendClient(*container, QUrl(QString::fromStdString(api().env().url)),
                                          QString::fromStdString(api().env().publishableKey), store));
        // Put in before a test first asks for the recorder, so that it finds the fake and not the
        // real location service.
        container->notifier(locationServiceProvider).setState(location);
        AppSession session;
        session.role = AppRole::technician;
        session.companyCode = kCompany;
        session.displayName = kTechnician;
        session.technicianId = 1001;
        // The same name goes into the campaigns of officeCreates(), which ties them to this
        // technician.
        session.technicianName = kTechnician;
        container->notifier(sessionProvider).setState(session);
        // Setting the app session above does not sign in to the cloud; that is this separate step,
        // and the pulls in the tests depend on it.
        ASSERT_EQ(awaitTask(container->read(cloudSyncServiceProvider)
                                ->startCloudSession(kCompany,
                                                    QString::fromStdString(technicianEmail("ACME")),
                                                    QStringLiteral("technician-pass-ACME"))),
                  CloudSessionState::active);

        // The office's own device.
        officeDatabase = std::make_shared<AppDatabase>(officeDir.filePath(QStringLiteral("office.sqlite")));
        // The office gets its own credential store, so the two sign-ins cannot overwrite each
        // other's stored session.
        officeClient = std::make_shared<BackendClient>(QUrl(QString::fromStdString(api().env().url)),
                                                       QString::fromStdString(api().env().publishableKey),
                                                       officeStore);
        officeSync = CloudSyncService::create(officeClient, officeDatabase);
        ASSERT_EQ(awaitTask(cloud_sync_testing::signInService(officeSync, kCompany,
                                                              QString::fromStdString(officeEmail("ACME")),
                                                              QStringLiteral("office-pass-ACME"))),
                  CloudSessionState::active);
        officeStorage = std::make_shared<SupabaseStorageService>(
            officeDatabase, CloudFiles::forBackend(officeClient), officeDir.filePath(QStringLiteral("documents")));
        office = std::make_shared<AdulticideRepositoryImpl>(officeDatabase, officeSync, officeStorage);
    }
    void TearDown() override
    {
        // Runs the event loop a little longer, so that work still under way can finish, or report
        // its error, while its objects exist.
        QTest::qWait(100);
        // The phone goes first, then the office's objects in the reverse order of their
        // construction, each before the ones it was built from.
        container.reset();
        office.reset();
        officeStorage.reset();
        officeSync.reset();
        officeClient.reset();
        officeDatabase.reset();
        // The installed handler captures this fixture, so it must be replaced before the fixture
        // is destroyed. Doing it after the resets means that errors raised while the objects go
        // are still collected.
        UncaughtErrors::setHandler(previousHandler);
        EXPECT_TRUE(uncaughtErrors.isEmpty()) << uncaughtErrors.join(QLatin1Char('\n')).toStdString();
    }

    std::shared_ptr<AppDatabase> database() { return container->read(appDatabaseProvider); }
    std::shared_ptr<AdulticideRouteRecorder> recorder() { return container->read(adulticideRouteRecorderProvider); }
    void fullSync()
    {
        awaitTask(container->read(cloudSyncServiceProvider)->fullInitialSync(database(), kCompany));
    }
    // A campaign the office creates for the technician and pushes.
    qint64 officeCreates(const QString &name)
    {
        // create() throws when its push fails, so a returned id means the campaign has reached the
        // cloud and a pull can find it.
        return awaitTask(office->create({.assignedTechnician = kTechnician, .companyCode = kCompany, .name = name}));
    }
    std::optional<AdulticideCampaign> localRow(qint64 id)
    {
        // A missing row gives an empty optional, which the deletion test needs to tell apart from
        // a failure.
        const AdulticideCampaignsTable t;
        return awaitTask(database()->select(t).where(t.id.equals(id)).getSingleOrNull());
    }
    QJsonObject cloudRow(qint64 id)
    {
        // Read past both devices' clients, so the answer shows what the server holds and not what
        // a device believes it sent.
        const auto result = operatorApi().get("/rest/v1/adulticide_campaigns?id=eq." + std::to_string(id));
        return result.array().isEmpty() ? QJsonObject() : result.array().first().toObject();
    }
    void feed(int n)
    {
        // The stream exists only once a recording has asked for positions, so start() must come
        // before the first feed().
        ASSERT_TRUE(location->lastStream);
        // A step of 0.0002 degrees of latitude is about 22 metres, so consecutive fixes are
        // clearly apart: n = 1 gives 45.4644, n = 2 gives 45.4646.
        emit location->lastStream->positionUpdated(FakeLocationService::at(45.4642 + 0.0002 * n, 9.19));
    }
    ViewContext context() { return ViewContext{&screen, &localizer, [](const QString &) {}}; }

    QTemporaryDir dataHome;
    QTemporaryDir officeDir;
    ScopedEnv env;
    FakeCredentialStore store;
    FakeCredentialStore officeStore;
    FakeForegroundService service;
    FakePermissionService permissions;
    std::shared_ptr<FakeLocationService> location = std::make_shared<FakeLocationService>();
    Localizer localizer;
    QObject screen;
    // Optional so that TearDown can destroy the phone's services while the fakes and folders they
    // use are still there.
    std::optional<ProviderContainer> container;
    std::shared_ptr<AppDatabase> officeDatabase;
    std::shared_ptr<BackendClient> officeClient;
    std::shared_ptr<CloudSyncService> officeSync;
    std::shared_ptr<SupabaseStorageService> officeStorage;
    std::shared_ptr<AdulticideRepositoryImpl> office;
    UncaughtErrors::Handler previousHandler;
    QStringList uncaughtErrors;
};

} // namespace

TEST_F(CampaignRecordingSyncTest, TheCloudRowAfterStopHoldsEveryFixAlsoWithAFullSyncWhileRecording)
{
    const qint64 id = officeCreates(QStringLiteral("Zanzare Parco Nord"));
    fullSync();
    // The recording works on the phone's own row, so the pull must have delivered it first.
    ASSERT_TRUE(localRow(id));

    awaitTask(recorder()->start(id, context()));
    ASSERT_TRUE(recorder()->isRecording(id));
    for (int n = 1; n <= 10; ++n) {
        feed(n);
    }
    // Eleven points are the one taken at the start plus the ten fed. Waiting for them gives the
    // sync below a recording of known length to preserve.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder()->pointCount() == 11; }, 10000));
    // A full sync while recording: the pull keeps the device's recording.
    fullSync();
    // These go through the same stream as before, so they also show that the sync did not cut the
    // recorder off from its positions.
    for (int n = 11; n <= 20; ++n) {
        feed(n);
    }
    // Stop right after the last fixes: it waits for their appends.
    awaitTask(recorder()->stop(id));

    const AdulticideCampaign local = *localRow(id);
    const QList<TimedGeoPoint> path = decodeGeoPath(local.technicianPathJson.value_or(QString()));
    // One starting point plus twenty fixes. A path replaced by the pull would be shorter, and so
    // would one whose last appends were lost at Stop.
    ASSERT_EQ(path.size(), 21);
    EXPECT_EQ(local.trackingStatus, CampaignTrackingStatus::completed);
    // The push may land after stop() has returned, so the cloud is polled; the path is compared
    // only once the completed status shows that the final row arrived.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return cloudRow(id).value("tracking_status").toString() == QStringLiteral("completed"); }, 10000));
    EXPECT_EQ(decompressBase64GzipGeoPath(cloudRow(id).value("technician_path_points_gz").toString()), path);
}

TEST_F(CampaignRecordingSyncTest, DeletingTheCampaignWhileRecordingEndsTheRecorderQuietly)
{
    const qint64 id = officeCreates(QStringLiteral("Zanzare"));
    fullSync();
    awaitTask(recorder()->start(id, context()));
    // Nothing waits for these two fixes to be stored, so their appends may still be running when
    // the campaign is removed.
    feed(1);
    feed(2);
    // The removal goes through the repository and the recorder is not told to stop; it has to
    // notice by itself that its campaign is gone.
    awaitTask(container->read(adulticideRepositoryProvider)->remove(id));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder()->recordingCampaign().has_value(); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !service.running; }));
    // No later append or push brings the row back to the device.
    QTest::qWait(200);
    EXPECT_FALSE(localRow(id).has_value());
}

TEST_F(CampaignRecordingSyncTest, APullBringsTheCampaignTheOfficeJustMadeOnItsOwnDevice)
{
    TechnicianCampaignsViewModel list(*container, localizer);
    // The first load must end as empty before the office creates anything; otherwise the list seen
    // later could come from that load and not from the refresh.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.adulticideState() == QStringLiteral("empty"); }, 10000));
    const qint64 id = officeCreates(QStringLiteral("Zanzare nuova"));
    awaitTask(list._refresh());
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.adulticideState() == QStringLiteral("list"); }, 10000));
    const QVariantList tiles = list.adulticideTiles()->list();
    ASSERT_EQ(tiles.size(), 1);
    // The route carries the id the office's device assigned, so the campaign keeps its id on the
    // way through the cloud.
    EXPECT_EQ(tiles.first().toMap().value(QStringLiteral("route")).toString(),
              QStringLiteral("/technician/adulticide/%1").arg(id));
}
