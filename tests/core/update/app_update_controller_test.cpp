// The self-updater against a local update site: which manifests are offered,
// putting an offer off, the four-hourly check on the fake clock, and the
// download with progress, verification and hand-over to the installer, with
// the ways it goes wrong.
#include "core/update/app_update_provider.h"

#include "core/update/fake_update_site.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/fake_installer_launcher.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kInstaller = QStringLiteral("Vantoro-Setup-1.2.0.exe");

QByteArray installerBody(qsizetype size)
{
    QByteArray body(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) {
        body[i] = char((i * 131) >> 3);
    }
    return body;
}

// The texts of the log's "aggiornamenti" lines.
QStringList updateLines(const DebugLog &log)
{
    QStringList texts;
    for (const QString &line : log.lines()) {
        if (line.contains(QLatin1String("[aggiornamenti] "))) {
            texts.append(line.section(QLatin1String("[aggiornamenti] "), 1));
        }
    }
    return texts;
}

class AppUpdateControllerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString downloadFolder() const { return dir.filePath(QStringLiteral("tmp/Vantoro-Update")); }

    // Sets the configuration of the controller that `target` creates when it
    // is first read: the test site (or baseUrl), running build 8.
    void configure(ProviderContainer &target, DebugLog &into, const QString &baseUrl = QString(),
                   qint64 maxBytesWithoutSize = kMaxInstallerBytes)
    {
        AppUpdateConfig config;
        config.updateBaseUrl = baseUrl.isNull() ? site.baseUrl() : baseUrl;
        config.runningBuild = 8;
        config.downloadFolder = downloadFolder();
        config.maxDownloadBytesWithoutSize = maxBytesWithoutSize;
        config.log = &into;
        target.notifier(appUpdateConfigProvider).setState(config);
    }
    // Creates the fixture's controller (which checks at once) against the site.
    void start()
    {
        configure(container, log);
        container.read(appUpdateProvider);
    }
    AppUpdateState state() { return container.read(appUpdateProvider); }
    AppUpdateController &controller() { return container.notifier(appUpdateProvider); }
    qint64 offeredBuild() { return state().available ? state().available->build : 0; }
    bool waitForOffer(qint64 build)
    {
        return QTest::qWaitFor([&] { return offeredBuild() == build; }, 30000);
    }
    QStringList logged() const { return updateLines(log); }
    QStringList downloadedFiles() const
    {
        return QDir(downloadFolder()).entryList(QDir::Files | QDir::Hidden);
    }

    FakeClock clock; // before the log, whose batching timer it gives
    QTemporaryDir dir;
    DebugLog log;
    FakeInstallerLauncher launcher;
    FakeUpdateSite site;
    ProviderContainer container;
};

} // namespace

TEST_F(AppUpdateControllerTest, OffersOnlyNewerBuildsWithAWindowsInstaller)
{
    struct Case {
        const char *name;
        QByteArray manifest;
        int status;
        qint64 offered; // 0: nothing
    };
    const QList<Case> cases = {
        {"newer build", FakeUpdateSite::manifest("1.2.0", 9, kInstaller, "ab"), 200, 9},
        {"same build", FakeUpdateSite::manifest("1.1.4", 8, kInstaller, "ab"), 200, 0},
        {"older build", FakeUpdateSite::manifest("1.1.0", 5, kInstaller, "ab"), 200, 0},
        {"newer build, Android only",
         R"({"version":"1.2.0","build":9,"android":{"file":"a.apk","sha256":"ab"}})", 200, 0},
        {"newer build, not published", FakeUpdateSite::manifest("1.2.0", 9, kInstaller, "ab"), 404, 0},
        {"hostile build number",
         R"({"version":"1.2.0","build":1e300,"windows":{"file":"a.exe","sha256":"ab"}})", 200, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        site.setManifest(c.manifest, c.status);
        ProviderContainer fresh;
        configure(fresh, log);
        fresh.read(appUpdateProvider); // created: checks at once
        const qsizetype before = site.manifestRequests();
        awaitTask(fresh.notifier(appUpdateProvider).check());
        EXPECT_GT(site.manifestRequests(), before);
        const AppUpdateState s = fresh.read(appUpdateProvider);
        EXPECT_EQ(s.available ? s.available->build : 0, c.offered);
        EXPECT_EQ(s.phase, UpdatePhase::idle);
    }
    // Only the failures that are not a plain refusal of the site are logged
    // (the check at creation may still be under way when its case ends).
    QStringList lines = logged();
    EXPECT_GE(lines.size(), 1);
    lines.removeDuplicates();
    EXPECT_EQ(lines, QStringList{"controllo non riuscito: UpdateManifestError"});
}

TEST_F(AppUpdateControllerTest, PutOffOfferStaysHiddenUntilANewerBuildAndChecksEveryFourHours)
{
    site.setManifest(FakeUpdateSite::manifest("1.2.0", 9, kInstaller, "ab"));
    start();
    ASSERT_TRUE(waitForOffer(9));
    EXPECT_FALSE(state().dismissed);
    const QList<RecordedRequest> first = site.requests();
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first[0].parameter("t"), QString::number(clock.nowMs() / 60000));

    controller().dismiss();
    EXPECT_TRUE(state().dismissed);
    EXPECT_EQ(state().available->build, 9);

    // Four hours later the timer checks again; build 9 stays put off.
    clock.advanceSecs(4 * 3600 - 1);
    clock.advanceSecs(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.manifestRequests() == 2; }, 30000));
    awaitTask(controller().check());
    EXPECT_EQ(site.manifestRequests(), 3) << "the timer fired before four hours had passed";
    EXPECT_TRUE(state().dismissed);
    EXPECT_EQ(offeredBuild(), 9);

    // Build 10 is offered again, whatever happened to 9.
    site.setManifest(FakeUpdateSite::manifest("1.3.0", 10, kInstaller, "ab"));
    clock.advanceSecs(4 * 3600);
    ASSERT_TRUE(waitForOffer(10));
    EXPECT_FALSE(state().dismissed);
    EXPECT_EQ(site.requests().last().parameter("t"), QString::number(clock.nowMs() / 60000));

    // A check that finds nothing offerable keeps the offer held.
    site.setManifest(FakeUpdateSite::manifest("1.1.4", 8, kInstaller, "ab"));
    awaitTask(controller().check());
    EXPECT_EQ(offeredBuild(), 10);
    site.setManifest("not json");
    awaitTask(controller().check());
    EXPECT_EQ(offeredBuild(), 10);
    EXPECT_TRUE(logged().isEmpty()) << logged().join('\n').toStdString();
}

TEST_F(AppUpdateControllerTest, SitesThatAreNotHttpsAreRefusedAndNeverAsked)
{
    struct Case {
        QString base;
        QStringList logged;
    };
    const QString plainHttp = QStringLiteral("http://updates.example.invalid");
    const QList<Case> cases = {
        {QString(""), {}},
        {plainHttp, {"indirizzo del sito aggiornamenti rifiutato (serve https): " + plainHttp}},
        {QStringLiteral("file:///tmp"),
         {"indirizzo del sito aggiornamenti rifiutato (serve https): file:///tmp"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.base.toStdString());
        DebugLog quiet;
        ProviderContainer fresh;
        configure(fresh, quiet, c.base);
        fresh.read(appUpdateProvider);
        clock.advanceSecs(3 * 4 * 3600);
        awaitTask(fresh.notifier(appUpdateProvider).check());
        EXPECT_EQ(updateLines(quiet), c.logged);
        EXPECT_EQ(fresh.read(appUpdateProvider), AppUpdateState{});
    }
    EXPECT_EQ(site.requests().size(), 0);
}

TEST_F(AppUpdateControllerTest, DownloadsVerifiesAndHandsOverOrStops)
{
    const QByteArray body = installerBody(300 * 1024);
    const QString digest = FakeUpdateSite::sha256Of(body);
    struct Case {
        const char *name;
        FakeUpdateSite::File file;
        UpdatePhase phase;
        QString launchedName = {}; // empty: no launch
        QStringList loggedAfterStart = {};
        QString version = "1.2.0";
        QString sha256 = {}; // empty: the body's
        std::optional<qint64> size = std::nullopt;
        qint64 maxBytesWithoutSize = kMaxInstallerBytes;
        std::exception_ptr launchError = nullptr;
        bool progressKnown = true;
    };
    const UpdatePhase installing = UpdatePhase::installing;
    const UpdatePhase corrupted = UpdatePhase::corrupted;
    const UpdatePhase failed = UpdatePhase::failed;
    // clang-format off
    const QList<Case> cases = {
        {.name = "verified, length told", .file = {body}, .phase = installing, .launchedName = kInstaller},
        {.name = "verified, length in the manifest only", .file = {body, 200, false}, .phase = installing,
         .launchedName = kInstaller, .size = body.size()},
        {.name = "verified, no length anywhere", .file = {body, 200, false}, .phase = installing,
         .launchedName = kInstaller, .progressKnown = false},
        {.name = "digest in capitals", .file = {body}, .phase = installing, .launchedName = kInstaller,
         .sha256 = digest.toUpper()},
        {.name = "hostile version", .file = {body}, .phase = installing, .launchedName = "Vantoro-Setup-evil-1.2.exe",
         .version = "../../..\\evil 1.2"},
        {.name = "wrong digest", .file = {body}, .phase = corrupted, .sha256 = FakeUpdateSite::sha256Of("other")},
        {.name = "longer than the manifest's size", .file = {body}, .phase = corrupted, .size = body.size() - 1},
        {.name = "longer than the bound, no size", .file = {body, 200, false}, .phase = corrupted,
         .maxBytesWithoutSize = 100 * 1024, .progressKnown = false},
        {.name = "connection cut", .file = {body, 200, true, 100 * 1024}, .phase = failed,
         .loggedAfterStart = {"non riuscito: NoAnswerError"}},
        {.name = "not found", .file = {"missing", 404}, .phase = failed,
         .loggedAfterStart = {"non riuscito: HttpStatusError"}},
        {.name = "installing not available here", .file = {body}, .phase = failed, .launchedName = kInstaller,
         .loggedAfterStart = {"non riuscito: InstallerUnavailableError"},
         .launchError = std::make_exception_ptr(InstallerUnavailableError())},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProviderContainer fresh;
        DebugLog caseLog;
        launcher.launches.clear();
        launcher.error = c.launchError;
        QDir(downloadFolder()).removeRecursively();
        site.setFile(QStringLiteral("Vantoro-Setup.exe"), c.file);
        site.setManifest(FakeUpdateSite::manifest(c.version, 9, "Vantoro-Setup.exe",
                                                  c.sha256.isEmpty() ? digest : c.sha256, c.size));

        configure(fresh, caseLog, QString(), c.maxBytesWithoutSize);
        QList<AppUpdateState> seen;
        const Subscription following =
            fresh.listen(appUpdateProvider, [&seen](const AppUpdateState &s) { seen.append(s); });
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return fresh.read(appUpdateProvider).available.has_value(); }, 30000));

        awaitTask(fresh.notifier(appUpdateProvider).install());
        const AppUpdateState end = fresh.read(appUpdateProvider);
        EXPECT_EQ(end.phase, c.phase);
        EXPECT_FALSE(end.progress);
        EXPECT_EQ(end.available->build, 9);
        const RecordedRequest request = site.requests().last();
        EXPECT_EQ(request.path, QStringLiteral("/updates/Vantoro-Setup.exe"));
        EXPECT_EQ(request.parameter("v"), QStringLiteral("9"));

        // The phases passed: downloading with its progress, then the end.
        QList<double> progress;
        bool downloading = false;
        for (const AppUpdateState &s : seen) {
            downloading = downloading || s.phase == UpdatePhase::downloading;
            if (s.phase == UpdatePhase::downloading && s.progress) {
                progress.append(*s.progress);
            }
        }
        EXPECT_TRUE(downloading);
        if (c.progressKnown && c.phase == UpdatePhase::installing) {
            ASSERT_GE(progress.size(), 2);
            EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
            EXPECT_DOUBLE_EQ(progress.last(), 1.0);
        }
        if (!c.progressKnown) {
            EXPECT_TRUE(progress.isEmpty());
        }

        if (c.launchedName.isEmpty()) {
            EXPECT_TRUE(launcher.launches.isEmpty());
            EXPECT_TRUE(downloadedFiles().isEmpty()) << downloadedFiles().join(", ").toStdString();
        } else {
            ASSERT_EQ(launcher.launches.size(), 1);
            EXPECT_EQ(launcher.launches[0].path, QDir(downloadFolder()).filePath(c.launchedName));
            EXPECT_EQ(launcher.launches[0].content, body);
            EXPECT_EQ(downloadedFiles(), QStringList{c.launchedName});
        }
        EXPECT_EQ(updateLines(caseLog),
                  QStringList{QStringLiteral("installo %1 build 9").arg(c.version)} + c.loggedAfterStart);
    }
}

TEST_F(AppUpdateControllerTest, RetriesAfterAFailureAndNeverRunsTwoDownloads)
{
    const QByteArray body = installerBody(64 * 1024);
    site.setFile(QStringLiteral("Vantoro-Setup.exe"), {body});
    site.setManifest(
        FakeUpdateSite::manifest("1.2.0", 9, "Vantoro-Setup.exe", FakeUpdateSite::sha256Of("other")));
    start();
    ASSERT_TRUE(waitForOffer(9));
    awaitTask(controller().install());
    ASSERT_EQ(state().phase, UpdatePhase::corrupted);

    // The corrected manifest arrives; a check leaves the phase alone.
    site.setManifest(
        FakeUpdateSite::manifest("1.2.0", 9, "Vantoro-Setup.exe", FakeUpdateSite::sha256Of(body)));
    awaitTask(controller().check());
    EXPECT_EQ(state().phase, UpdatePhase::corrupted);

    // Installing twice at once downloads once. (The count is taken first: the
    // network thread may deliver the request before install() returns.)
    const qsizetype requests = site.requests().size() + 1;
    QCoro::Task<> first = controller().install();
    EXPECT_EQ(state().phase, UpdatePhase::downloading);
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.requests().size() == requests; }, 30000));
    awaitTask(controller().install());
    awaitTask(controller().check());
    EXPECT_EQ(site.requests().size(), requests);
    awaitTask(std::move(first));
    EXPECT_EQ(state().phase, UpdatePhase::installing);
    EXPECT_EQ(launcher.launches.size(), 1);
}

TEST_F(AppUpdateControllerTest, DisposedDuringADownloadChangesNothing)
{
    QByteArray body = installerBody(200 * 1024);
    // The transfer stops after a share of the body and waits there.
    site.setFile(QStringLiteral("Vantoro-Setup.exe"), {body, 200, true, 64 * 1024, true});
    site.setManifest(
        FakeUpdateSite::manifest("1.2.0", 9, "Vantoro-Setup.exe", FakeUpdateSite::sha256Of(body)));
    auto own = std::make_unique<ProviderContainer>();
    configure(*own, log);
    QList<AppUpdateState> seen;
    const Subscription following =
        own->listen(appUpdateProvider, [&seen](const AppUpdateState &s) { seen.append(s); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return own->read(appUpdateProvider).available.has_value(); }, 30000));

    QCoro::Task<> install = own->notifier(appUpdateProvider).install();
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.requests().size() == 2; }, 30000));
    const qsizetype statesBefore = seen.size();
    own->dispose();
    awaitTask(std::move(install));
    EXPECT_EQ(seen.size(), statesBefore);
    EXPECT_TRUE(launcher.launches.isEmpty());
    EXPECT_TRUE(downloadedFiles().isEmpty());
    EXPECT_EQ(logged(), QStringList{"installo 1.2.0 build 9"});
}

TEST_F(AppUpdateControllerTest, BodyOfUntoldLengthCutShortIsNeverStarted)
{
    // Qt may end a chunked body whose connection closed between two chunks
    // without an error; then the digest tells the file is not whole.
    const QByteArray body = installerBody(300 * 1024);
    site.setFile(QStringLiteral("Vantoro-Setup.exe"), {body, 200, false, 100 * 1024});
    site.setManifest(
        FakeUpdateSite::manifest("1.2.0", 9, "Vantoro-Setup.exe", FakeUpdateSite::sha256Of(body)));
    start();
    ASSERT_TRUE(waitForOffer(9));
    awaitTask(controller().install());
    EXPECT_TRUE(state().phase == UpdatePhase::failed || state().phase == UpdatePhase::corrupted);
    EXPECT_TRUE(launcher.launches.isEmpty());
    EXPECT_TRUE(downloadedFiles().isEmpty());
}
