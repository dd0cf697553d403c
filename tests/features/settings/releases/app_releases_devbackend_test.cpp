// Installer releases against the backend stand-in with three devices: two of
// the operator (one uploads, the other follows) and an office device, which
// lists a release for download only once its file is in the cloud, whether
// the row or the file reaches the cloud first. The download opens the signed
// address, which serves the bytes; a deletion drops the queued upload and
// its scratch copy.
#include "app_releases_download_section_view_model.h"

#include "core/cloud/backend_client_setup.h"
#include "core/cloud/cloud_sync_service_provider.h"
#include "core/cloud/cloud_sync_sign_in.h"
#include "core/cloud/remote_paths.h"
#include "core/database/app_database_provider.h"
#include "devbackend/devbackend_fixture.h"
#include "features/settings/data/app_release_repository_impl.h"
#include "features/settings/domain/upload_state.h"

#include "support/await_task.h"
#include "support/fake_credential_store.h"
#include "support/fake_url_launcher.h"
#include "support/snack_bar_recorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace devbackend_testing;

namespace {

// The length is given because the fourth byte is zero: without it the array would end after three
// bytes. It is 4 header bytes plus the 16 of " installer bytes", 20 in all, so a transfer that
// stops at a zero byte fails the comparisons.
const QByteArray kInstaller = QByteArray("MZ\x90\x00 installer bytes", 20);

// One device of the operator: its own database, file queue and sync.
struct OperatorDevice {
    // Builds from the bottom up, since each object takes the ones made before it. The sign-in is
    // checked with EXPECT because a fatal assertion returns from its function and cannot be used
    // in a constructor.
    OperatorDevice(DevBackendTest &, const DevBackendEnv &env)
    {
        // Database and documents lie in the device's own temporary directory, so two devices share
        // nothing except what passes through the cloud.
        database = std::make_shared<AppDatabase>(dir.filePath(QStringLiteral("vantoro.sqlite")));
        backend = std::make_shared<BackendClient>(QUrl(QString::fromStdString(env.url)),
                                                  QString::fromStdString(env.publishableKey), store);
        // Well above the 1500 ms delay that a test injects, so a slowed request is late but does
        // not time out.
        backend->setRequestTimeout(std::chrono::seconds(5));
        storage = std::make_shared<SupabaseStorageService>(database, CloudFiles::forBackend(backend),
                                                           dir.filePath(QStringLiteral("documents")));
        cloudSync = CloudSyncService::create(backend, database, storage);
        repository = std::make_shared<AppReleaseRepositoryImpl>(database, cloudSync, storage);
        EXPECT_EQ(awaitTask(cloud_sync_testing::signInService(cloudSync, std::nullopt,
                                                              QString::fromStdString(env.operatorEmail),
                                                              QString::fromStdString(env.operatorPassword))),
                  CloudSessionState::active);
    }
    QList<AppRelease> releases() { return awaitTask(database->select(AppReleasesTable()).get()); }
    QList<PendingUpload> queue() { return awaitTask(database->select(PendingUploadsTable()).get()); }
    // The state of the release as this device's stored row and queue say.
    UploadState stateOf(const AppRelease &release)
    {
        const AppReleasesTable t;
        // The row is read afresh, so the caller may pass an old copy: only its id and remote path
        // are used. A release no longer stored counts as not ready.
        const std::optional<AppRelease> stored =
            awaitTask(database->select(t).where(t.id.equals(release.id)).getSingleOrNull());
        return UploadState::of(release.remoteStoragePath, queue(), storage->uploadProgress(),
                               stored && stored->fileReadyAt.has_value());
    }
    // Runs passes of the file queue until it is empty.
    bool sendFiles()
    {
        return QTest::qWaitFor(
            [&] {
                // A recorded upload starts a pass of its own, so this lets a running one finish
                // before starting another. A pass can end with failed rows still queued, hence the
                // repetition until the queue is empty or 20 seconds are over.
                if (storage->isProcessing()) {
                    return false;
                }
                awaitTask(storage->processQueue());
                return queue().isEmpty();
            },
            20000);
    }

    // Declared first and so destroyed last: the objects that keep files in the directory are
    // released before it is deleted. The credential store likewise outlives the backend client
    // that was given it.
    QTemporaryDir dir;
    FakeCredentialStore store;
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<BackendClient> backend;
    std::shared_ptr<SupabaseStorageService> storage;
    std::shared_ptr<CloudSyncService> cloudSync;
    std::shared_ptr<AppReleaseRepositoryImpl> repository;
};

class AppReleasesDevBackendTest : public DevBackendTest {
protected:
    void prepare() override
    {
        seedCompany("ACME", 1000);
        uploader = std::make_unique<OperatorDevice>(*this, api().env());
        follower = std::make_unique<OperatorDevice>(*this, api().env());
        // The office device runs on the program's providers, as the settings
        // page does.
        static int worldNumber = 0;
        // Kept before the name is replaced, for TearDown to put back.
        m_previousName = QCoreApplication::applicationName();
        // Process id and counter give each test its own name, and with it its own application data
        // directory, so neither parallel runs nor earlier tests in this process share one.
        QCoreApplication::setApplicationName(QStringLiteral("vantoro_releases_test_%1_%2")
                                                 .arg(QCoreApplication::applicationPid())
                                                 .arg(++worldNumber));
        QStandardPaths::setTestModeEnabled(true);
        // Process ids come round again, so a file left by an earlier run could still be there. It
        // has to go before the container opens the database.
        QFile::remove(AppDatabase::defaultPath());
        office = std::make_unique<ProviderContainer>();
        awaitTask(initializeBackendClient(*office, QUrl(QString::fromStdString(api().env().url)),
                                          QString::fromStdString(api().env().publishableKey), officeStore));
        // Signed in with a company code, while the operator's devices pass none; this is what
        // makes it an office device.
        ASSERT_EQ(awaitTask(cloud_sync_testing::signInService(office->read(cloudSyncServiceProvider), "ACME",
                                                              QString::fromStdString(officeEmail("ACME")),
                                                              "office-pass-ACME")),
                  CloudSessionState::active);
        localizer.setLocale(QStringLiteral("it"));
    }
    void TearDown() override
    {
        // The container goes first, so that what it holds is released before the directory under
        // it is removed.
        office.reset();
        // Must come before the next two lines. The path depends on test mode and on the
        // application name, so with either one restored first this would delete a different
        // directory, possibly the user's real one.
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
        QStandardPaths::setTestModeEnabled(false);
        QCoreApplication::setApplicationName(m_previousName);
    }

    void officePulls()
    {
        awaitTask(office->read(cloudSyncServiceProvider)->pullAppReleases(office->read(appDatabaseProvider)));
    }
    // The titles the office's download section lists.
    QStringList officeListed(AppReleasesDownloadSectionViewModel &section)
    {
        // Pulls first, so the result reflects what the cloud holds at the moment of the call.
        officePulls();
        // The section follows the database asynchronously; the pause lets the pulled rows reach
        // its list.
        QTest::qWait(50);
        QStringList titles;
        for (const QVariantMap &row : section.releases()->rows()) {
            titles << row.value("title").toString();
        }
        return titles;
    }
    // Reads the row as the cloud has it, with the operator's access. No row gives an empty object,
    // on which value() is undefined and isNull() is false, so a check that file_ready_at is set
    // means something only once the row is known to exist.
    QJsonObject cloudRelease(qint64 id)
    {
        const auto result = operatorApi().get("/rest/v1/app_releases?id=eq." + std::to_string(id));
        EXPECT_EQ(result.status, 200) << result.body;
        return result.array().isEmpty() ? QJsonObject() : result.array().first().toObject();
    }
    bool waitForCloudRow(qint64 id)
    {
        return QTest::qWaitFor([&] { return !cloudRelease(id).isEmpty(); }, 10000);
    }
    // Records a release on the uploader and finds its row by version label, so each call within a
    // test needs a label of its own. The platform is windows whatever the file is called, which is
    // why even an .apk is listed as "Windows Desktop".
    AppRelease upload(const QString &fileName, const QString &version)
    {
        const qsizetype before = uploader->releases().size();
        awaitTask(uploader->repository->upload(kInstaller, fileName, QStringLiteral("Correzioni"),
                                               AppReleasePlatform::windows, version));
        const QList<AppRelease> rows = uploader->releases();
        // Exactly one new row; if none carries the label, a default release is returned and the
        // caller's checks fail on it.
        EXPECT_EQ(rows.size(), before + 1);
        for (const AppRelease &row : rows) {
            if (row.versionLabel == version) {
                return row;
            }
        }
        return {};
    }
    QString scratchPath(const AppRelease &release)
    {
        // The scratch copy has the same name as the cloud file: the last segment of the remote
        // path, so "PLATFORM/app-releases/5_a.exe" is looked for as "5_a.exe" in the scratch
        // folder.
        return uploader->dir.filePath(QStringLiteral("documents/app_releases_upload_scratch/") +
                                      release.remoteStoragePath.section(QLatin1Char('/'), -1));
    }

    std::unique_ptr<OperatorDevice> uploader;
    std::unique_ptr<OperatorDevice> follower;
    FakeCredentialStore officeStore;
    std::unique_ptr<ProviderContainer> office;
    Localizer localizer;

private:
    QString m_previousName;
};

} // namespace

TEST_F(AppReleasesDevBackendTest, TheRowFirstThenTheFileAndEveryDeviceFollows)
{
    AppReleasesDownloadSectionViewModel section(*office, localizer);
    // The first transfer is slow: a release recorded meanwhile waits for the
    // next pass.
    api().injectFault(QJsonObject{{"path", "/functions/v1/vantoro-files"}, {"delayMs", 1500}, {"count", 1}});
    const AppRelease first = upload(QStringLiteral("Vantoro Setup è 1.2.exe"), QStringLiteral("1.2.0"));
    // Makes sure the first pass is already under way, so the second release is certainly recorded
    // during it and not picked up by it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return uploader->stateOf(first).kind == UploadState::Kind::inProgress; }, 5000));
    const AppRelease release = upload(QStringLiteral("Hotfix.exe"), QStringLiteral("1.2.1"));
    EXPECT_EQ(uploader->stateOf(release).kind, UploadState::Kind::waiting);

    // Stored under the stamp and the sanitised name; the row keeps the name as picked.
    const QString stored = first.remoteStoragePath.section(QLatin1Char('/'), -1);
    EXPECT_TRUE(first.remoteStoragePath.startsWith(QStringLiteral("PLATFORM/app-releases/")));
    // Thirteen digits are a stamp in milliseconds. The space, the "è" and the space before "1.2"
    // each become an underscore, which gives the three in a row.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d{13}_Vantoro_Setup___1\\.2\\.exe$")).match(stored).hasMatch())
        << stored.toStdString();
    EXPECT_EQ(first.fileName, QStringLiteral("Vantoro Setup è 1.2.exe"));
    // Looks at the second release, whose file is still waiting and must therefore be on disk in
    // full.
    QFile scratch(scratchPath(release));
    ASSERT_TRUE(scratch.open(QIODevice::ReadOnly));
    EXPECT_EQ(scratch.readAll(), kInstaller);
    scratch.close();
    // The second release was queued last, so its row is the last one.
    EXPECT_EQ(uploader->queue().last().contentType, QStringLiteral("application/x-msdownload"));
    ASSERT_TRUE(waitForCloudRow(release.id)) << "the row is pushed";
    // The row travels apart from the file: it is in the cloud already, but without the ready mark,
    // because the file has not been sent.
    EXPECT_TRUE(cloudRelease(release.id).value("file_ready_at").isNull());
    EXPECT_EQ(cloudRelease(release.id).value("company_code").toString(), QStringLiteral("PLATFORM"));

    // Elsewhere on the other operator device; not listed at the office.
    awaitTask(follower->cloudSync->pullAppReleases(follower->database));
    ASSERT_EQ(follower->releases().size(), 2);
    for (const AppRelease &row : follower->releases()) {
        if (row.id == release.id) {
            // Only the waiting release is checked. The first is being sent meanwhile, so its state
            // on this device depends on the moment of the pull.
            EXPECT_EQ(follower->stateOf(row).kind, UploadState::Kind::elsewhere);
        }
    }

    // The next attempt fails and is retried.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !uploader->storage->isProcessing(); }, 10000));
    // The pass has ended with only the first file sent; the second was recorded too late for it.
    EXPECT_EQ(uploader->stateOf(first).kind, UploadState::Kind::done);
    // Both rows are in the cloud by now, so the missing second title shows that the list goes by
    // the ready mark and not by the row alone.
    EXPECT_EQ(officeListed(section), QStringList{"Windows Desktop · 1.2.0"});
    api().injectFault(QJsonObject{{"path", "/functions/v1/vantoro-files"}, {"status", 500}, {"count", 1}});
    // Run by hand, so that the single injected failure hits this pass and the state can be read
    // before a further attempt.
    awaitTask(uploader->storage->processQueue());
    EXPECT_EQ(uploader->stateOf(release).kind, UploadState::Kind::retrying);
    ASSERT_TRUE(uploader->sendFiles());
    EXPECT_EQ(uploader->stateOf(release).kind, UploadState::Kind::done);
    EXPECT_FALSE(QFile::exists(scratchPath(release))) << "the scratch copy goes once sent";
    EXPECT_FALSE(cloudRelease(release.id).value("file_ready_at").isNull());

    awaitTask(follower->cloudSync->pullAppReleases(follower->database));
    for (const AppRelease &row : follower->releases()) {
        // This device has no queue entry for either file, so it can only know from the ready mark
        // that came with the pull.
        EXPECT_EQ(follower->stateOf(row).kind, UploadState::Kind::done);
    }
    // The later release comes first.
    EXPECT_EQ(officeListed(section), QStringList({"Windows Desktop · 1.2.1", "Windows Desktop · 1.2.0"}));

    // The download opens the signed address, which serves the bytes.
    FakeUrlLauncher launcher;
    SnackBarRecorder snackBars;
    section.download(release.remoteStoragePath);
    // download() returns before the signed address has been obtained, so the launcher is polled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !launcher.opened.isEmpty(); }, 10000));
    EXPECT_EQ(snackBars.texts, QStringList());
    // Fetches exactly the address handed to the launcher, so it must work by itself, without the
    // office's session.
    const HttpResult fetched = api().sendUrl("GET", launcher.opened.first().toString().toStdString());
    EXPECT_EQ(fetched.status, 200);
    EXPECT_EQ(QByteArray::fromStdString(fetched.body), kInstaller);

    // Refused by the system, or no address to be had: each its message.
    launcher.answer = false;
    section.download(release.remoteStoragePath);
    ASSERT_TRUE(QTest::qWaitFor([&] { return snackBars.texts.size() == 1; }, 10000));
    // An address was obtained here and only opening it was refused, so the text differs from the
    // one for a missing file below.
    EXPECT_EQ(snackBars.texts.last(),
              QStringLiteral("Impossibile avviare il download su questo dispositivo."));
    section.download(QStringLiteral("PLATFORM/app-releases/missing.exe"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return snackBars.texts.size() == 2; }, 10000));
    EXPECT_EQ(snackBars.texts.last(),
              QStringLiteral("Download non disponibile: connettiti a Internet e riprova."));
}

TEST_F(AppReleasesDevBackendTest, AFileCommittedBeforeItsRowArrivesIsStillListed)
{
    AppReleasesDownloadSectionViewModel section(*office, localizer);
    // Recorded while the tables cannot be reached: the file goes first.
    api().injectFault(QJsonObject{{"path", "/rest/v1/app_releases*"}, {"drop", true}, {"count", 1000000}});
    // The fault count is so high that the block lasts until it is lifted below, however often the
    // push is tried again.
    const AppRelease release = upload(QStringLiteral("vantoro.apk"), QStringLiteral("2.0.0"));
    EXPECT_EQ(uploader->queue().first().contentType,
              QStringLiteral("application/vnd.android.package-archive"));
    // The file queue empties although the row cannot be pushed: sending a file does not wait for
    // its row.
    ASSERT_TRUE(uploader->sendFiles());
    api().del("/__control/faults");
    // Confirms the order under test: the file is in the cloud, the row is not, and the office has
    // nothing to list.
    EXPECT_TRUE(cloudRelease(release.id).isEmpty());
    EXPECT_EQ(officeListed(section), QStringList());

    // Started by hand, so the test does not depend on when the next automatic push would come.
    awaitTask(uploader->cloudSync->processPushQueue(uploader->database));
    ASSERT_TRUE(waitForCloudRow(release.id));
    // The row was absent when its file arrived, so the mark can only have been set as the row came
    // in or later.
    EXPECT_FALSE(cloudRelease(release.id).value("file_ready_at").isNull()) << "marked on its way in";
    EXPECT_EQ(officeListed(section), QStringList{"Windows Desktop · 2.0.0"});
}

TEST_F(AppReleasesDevBackendTest, DeletingDropsTheQueuedUploadAndItsScratchCopy)
{
    const AppRelease release = upload(QStringLiteral("setup.msi"), QStringLiteral("3.0.0"));
    // The row has to be in the cloud first, or its absence at the end would prove nothing about
    // the deletion.
    ASSERT_TRUE(waitForCloudRow(release.id));
    ASSERT_TRUE(QFile::exists(scratchPath(release)));
    // The removal is then made while no pass of the file queue is running.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !uploader->storage->isProcessing(); }, 10000));

    awaitTask(uploader->repository->remove(release.id));
    EXPECT_TRUE(uploader->releases().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const PendingUpload &row : uploader->queue()) {
                // Removing a release may queue the deletion of its cloud file, so rows of that
                // direction are allowed to remain; only an upload still queued would be wrong.
                if (row.direction == PendingUploadDirection::upload) {
                    return false;
                }
            }
            return true;
        },
        10000));
    EXPECT_FALSE(QFile::exists(scratchPath(release)));
    // The local row is gone at once, while the deletion in the cloud follows on its own, hence the
    // wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cloudRelease(release.id).isEmpty(); }, 10000));

    // A release already gone here deletes nothing in the cloud.
    api().del("/__control/requests");
    // The request log was cleared just before, so it holds only what follows this second removal.
    awaitTask(uploader->repository->remove(release.id));
    // The test expects that no request is sent, so it can only wait a while and then look.
    QTest::qWait(200);
    for (const QJsonValue &entry : api().requestLog()) {
        EXPECT_NE(entry.toObject().value("method").toString(), QStringLiteral("DELETE"))
            << entry.toObject().value("path").toString().toStdString();
    }
}
