// The transfer state of a release from the queue, the progress and the
// ready mark; the status line of each state; the operator's release rows
// following the queue live; the stored name and content type of a file.
#include "release_tiles_view_model.h"
#include "upload_status_line.h"

#include "core/cloud/backend_client_setup.h"
#include "core/cloud/supabase_storage_service_provider.h"
#include "core/database/app_database_provider.h"
#include "features/settings/data/app_release_files.h"
#include "features/settings/data/app_release_repository_impl.h"
#include "features/settings/domain/upload_state.h"
#include "l10n/app_localizations_delegate.h"
#include "l10n/generated/app_localizations.h"

#include "l10n/qstring_printer.h"
#include "support/await_task.h"
#include "support/fake_credential_store.h"
#include "support/fake_file_picker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kPath = QStringLiteral("PLATFORM/app-releases/1_setup.exe");

// Fills just the fields the cases vary. The defaults describe an upload that has not failed yet,
// so most cases name only path and status.
PendingUpload queued(const QString &remotePath, PendingUploadStatus status, qint64 retries = 0,
                     PendingUploadDirection direction = PendingUploadDirection::upload)
{
    PendingUpload row;
    row.remotePath = remotePath;
    row.status = status;
    row.retryCount = retries;
    row.direction = direction;
    return row;
}

} // namespace

TEST(UploadStateTest, TheLastUploadRowOfThePathDecides)
{
    using Kind = UploadState::Kind;
    using Status = PendingUploadStatus;
    // Every case in the table gets this progress, yet only the uploading one reports 0.42. The
    // pending and failed cases therefore also show that a leftover progress value is ignored.
    const QMap<QString, double> sent{{kPath, 0.42}};
    // The two failed cases mark the limit: 9 retries still mean another attempt, 10 mean giving
    // up. With several rows for the path the last one wins, so a fresh pending row after a
    // given-up one reads as waiting. A queued deletion of the same path, or a failed upload of
    // another, leaves the ready mark to decide.
    const struct {
        const char *name;
        QList<PendingUpload> queue;
        bool ready;
        UploadState state;
    } cases[] = {
        {"nothing queued, ready", {}, true, {Kind::done, std::nullopt}},
        {"nothing queued, not ready: another device sends it", {}, false, {Kind::elsewhere, std::nullopt}},
        {"pending", {queued(kPath, Status::pending)}, false, {Kind::waiting, std::nullopt}},
        {"uploading with progress", {queued(kPath, Status::uploading)}, false, {Kind::inProgress, 0.42}},
        {"failed 9 times", {queued(kPath, Status::failed, 9)}, false, {Kind::retrying, std::nullopt}},
        {"failed 10 times", {queued(kPath, Status::failed, 10)}, false, {Kind::gaveUp, std::nullopt}},
        {"the last row counts",
         {queued(kPath, Status::failed, 10), queued(kPath, Status::pending)},
         false,
         {Kind::waiting, std::nullopt}},
        {"other paths and directions do not",
         {queued(QStringLiteral("PLATFORM/app-releases/2_other.exe"), Status::failed, 3),
          queued(kPath, Status::pending, 0, PendingUploadDirection::deletion)},
         true,
         {Kind::done, std::nullopt}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UploadState::of(kPath, c.queue, sent, c.ready), c.state);
    }
    // Outside the table because it needs an empty progress map: an upload with no reported
    // progress is still in progress, just without a fraction.
    EXPECT_EQ(UploadState::of(kPath, {queued(kPath, Status::uploading)}, {}, false),
              (UploadState{Kind::inProgress, std::nullopt}));
}

TEST(UploadStatusLineTest, EachStateItsIconColourTextAndBar)
{
    using Kind = UploadState::Kind;
    const auto texts = localizationsFor(QStringLiteral("it"));
    // The percentage is cut, not rounded: 0.999 reads 99%, so 100% does not appear while the file
    // is still being sent. Plain truncation is not enough either, since 0.29 * 100 is
    // 28.999999999999996 in a double and would read 28%, where 29% is expected.
    const struct {
        UploadState state;
        const char *icon;
        QRgb color;
        const char *text;
        // An indeterminate bar is still a shown one: both flags are set when the state has no
        // fraction to display, as in waiting, and the value is then 0.
        bool bar, indeterminate;
        double value;
    } cases[] = {
        {{Kind::gaveUp, std::nullopt},
         "error",
         0xFFBA1A1A,
         "Caricamento non riuscito: elimina la versione e caricala di nuovo",
         false,
         false,
         0},
        {{Kind::retrying, std::nullopt},
         "sync_problem",
         0xFFFF6B35,
         "Caricamento non riuscito: nuovo tentativo in automatico",
         false,
         false,
         0},
        {{Kind::inProgress, 0.999},
         "cloud_upload",
         0xFFFF6B35,
         "Caricamento 99% · non chiudere l'app",
         true,
         false,
         0.999},
        {{Kind::inProgress, 0.29},
         "cloud_upload",
         0xFFFF6B35,
         "Caricamento 29% · non chiudere l'app",
         true,
         false,
         0.29},
        {{Kind::inProgress, std::nullopt},
         "cloud_upload",
         0xFFFF6B35,
         "Caricamento in corso · non chiudere l'app",
         true,
         true,
         0},
        {{Kind::waiting, std::nullopt},
         "schedule",
         0xFFFF6B35,
         "In attesa di caricamento · non chiudere l'app",
         true,
         true,
         0},
        {{Kind::elsewhere, std::nullopt},
         "devices_other",
         0xFFFF6B35,
         "Non ancora arrivato sul Cloud: lo sta caricando un altro dispositivo, che deve restare acceso con "
         "l'app "
         "aperta",
         false,
         false,
         0},
        {{Kind::done, std::nullopt}, "cloud_done", 0xFF2FBF71, "Caricato", false, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const UploadStatusLine line = UploadStatusLine::of(*texts, c.state);
        EXPECT_EQ(line.icon, QLatin1String(c.icon));
        // fromRgb() ignores the alpha bits and gives an opaque colour, so the leading FF in the
        // table is only notation.
        EXPECT_EQ(line.color, QColor::fromRgb(c.color));
        // The texts contain "·", which is more than one byte in UTF-8, so they are decoded as
        // such; the icon names are plain ASCII.
        EXPECT_EQ(line.text, QString::fromUtf8(c.text));
        EXPECT_EQ(line.barShown, c.bar);
        EXPECT_EQ(line.barIndeterminate, c.indeterminate);
        EXPECT_DOUBLE_EQ(line.barValue, c.value);
    }
}

TEST(AppReleaseNamesTest, StoredNameAndContentType)
{
    // Each character outside the accepted set becomes one underscore and runs are not merged, so "
    // è " turns into three.
    EXPECT_EQ(AppReleaseRepositoryImpl::storedName(1700000000000, QStringLiteral("Vantoro Setup è 1.2.exe")),
              QStringLiteral("1700000000000_Vantoro_Setup___1.2.exe"));
    // Both kinds of slash are replaced, so a file name cannot add a level to the remote path. The
    // stamp goes in as it is, without padding.
    EXPECT_EQ(AppReleaseRepositoryImpl::storedName(5, QStringLiteral("a/b\\c.apk")),
              QStringLiteral("5_a_b_c.apk"));
    // The type goes by the last suffix without regard to case: "Setup.MSI" counts as an installer
    // and "archive.tar.gz" as gzip. A name without a suffix falls back to the general binary type.
    const struct {
        const char *name;
        const char *type;
    } types[] = {
        {"setup.exe", "application/x-msdownload"},
        {"Setup.MSI", "application/x-msdownload"},
        {"app.apk", "application/vnd.android.package-archive"},
        {"installer", "application/octet-stream"},
        {"archive.tar.gz", "application/gzip"},
    };
    for (const auto &c : types) {
        EXPECT_EQ(AppReleaseRepositoryImpl::contentTypeOf(QLatin1String(c.name)), QLatin1String(c.type))
            << c.name;
    }
}

TEST(PickAppReleaseFileTest, OnlyInstallersAreOfferedAndThePickedNameIsKept)
{
    FakeFilePicker picker;
    // The answers are used up in order: the first call picks this file, the second is cancelled.
    picker.answers.append(
        PickedFile{QStringLiteral("/home/op/Scaricati/Vantoro Setup è.exe"), QByteArray("MZ")});
    picker.answers.append(FakeFilePicker::Cancel{});
    const std::optional<PickedReleaseFile> picked = awaitTask(pickAppReleaseFile());
    ASSERT_TRUE(picked);
    // Only the name without its folders is kept, with the space and the accent untouched;
    // replacing characters is left to storedName().
    EXPECT_EQ(picked->name, QStringLiteral("Vantoro Setup è.exe"));
    EXPECT_EQ(picked->bytes, QByteArray("MZ"));
    // Counted before the second call, so the request looked at is the one that returned the file.
    ASSERT_EQ(picker.requests.size(), 1);
    EXPECT_EQ(picker.requests.first().extensions, QStringList({"exe", "msi", "apk"}));
    EXPECT_FALSE(awaitTask(pickAppReleaseFile()).has_value()) << "cancelled";
}

namespace {

// One operator device on the program's providers, the cloud out of reach.
class ReleaseTilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int worldNumber = 0;
        // Saved for TearDown, since the name is changed for the whole process and later tests
        // would inherit it.
        m_previousName = QCoreApplication::applicationName();
        // The data directory follows from this name, so it is set before the database path is
        // asked for and the container is made.
        QCoreApplication::setApplicationName(QStringLiteral("vantoro_release_tiles_test_%1_%2")
                                                 .arg(QCoreApplication::applicationPid())
                                                 .arg(++worldNumber));
        QStandardPaths::setTestModeEnabled(true);
        QFile::remove(AppDatabase::defaultPath());
        container = std::make_unique<ProviderContainer>();
        // No backend is expected to answer at this local address, so the states seen in the test
        // come from what it writes itself and not from a real transfer.
        awaitTask(initializeBackendClient(*container, QUrl(QStringLiteral("http://127.0.0.1:1")),
                                          QStringLiteral("key"), store));
        localizer.setLocale(QStringLiteral("it"));
    }
    void TearDown() override
    {
        // Release the container, remove its directory, and only then restore test mode and name:
        // the directory is found through both of them.
        container.reset();
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
        QStandardPaths::setTestModeEnabled(false);
        QCoreApplication::setApplicationName(m_previousName);
    }
    std::shared_ptr<AppDatabase> database() { return container->read(appDatabaseProvider); }

    FakeCredentialStore store;
    std::unique_ptr<ProviderContainer> container;
    Localizer localizer;

private:
    QString m_previousName;
};

// Runs the event loop for 30 ms so that pending changes reach the list, then reads the first row
// again. With no row it returns an empty string, so a poll simply goes on instead of reading from
// an empty list.
QString statusOf(ReleaseTilesViewModel &tiles)
{
    QTest::qWait(30);
    return tiles.releases()->rows().isEmpty()
               ? QString()
               : tiles.releases()->rows().first().value("statusText").toString();
}

} // namespace

TEST_F(ReleaseTilesTest, TheStatusLineFollowsTheQueueAndTheProgressLive)
{
    ReleaseTilesViewModel tiles(*container, localizer);
    AppReleasesCompanion::InsertOptions options;
    options.note = std::optional<QString>(QStringLiteral("Correzioni"));
    // Written straight into the table, past the repository, so no upload is queued for it.
    const qint64 id = awaitTask(
        database()->insert(AppReleasesCompanion::insert(AppReleasePlatform::android, QStringLiteral("2.1.0"),
                                                        QStringLiteral("vantoro.apk"), kPath, options)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tiles.releases()->count() == 1; }, 5000));
    // A copy taken now, which does not follow later changes; the status is therefore read through
    // statusOf() from here on.
    const QVariantMap row = tiles.releases()->rows().first();
    EXPECT_EQ(row.value("title").toString(), QStringLiteral("Android · 2.1.0"));
    EXPECT_TRUE(row.value("detail").toString().startsWith(QStringLiteral("vantoro.apk · ")));
    EXPECT_EQ(row.value("note").toString(), QStringLiteral("Correzioni"));
    EXPECT_EQ(row.value("icon").toString(), QStringLiteral("android"));
    // Neither a queue row nor a ready mark: on this device that means another one is sending the
    // file.
    EXPECT_EQ(statusOf(tiles), localizationsFor("it")->releasesStatusElsewhere());

    PendingUploadsCompanion upload = PendingUploadsCompanion::insert(
        QStringLiteral("PLATFORM"), QStringLiteral("app-releases"), kPath, QStringLiteral("/tmp/x"),
        QStringLiteral("application/vnd.android.package-archive"));
    // Set by hand, because no pass of the queue is meant to move the row along.
    upload.status = PendingUploadStatus::uploading;
    const qint64 queueId = awaitTask(database()->insert(upload));
    const auto storage = container->read(supabaseStorageServiceProvider);
    // Progress is kept in the storage service and not in the database, so the tiles have to follow
    // this source as well as the tables.
    storage->_setUploadProgress(kPath, 0.999);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return statusOf(tiles) == "Caricamento 99% · non chiudere l'app"; }, 5000));

    PendingUploadsCompanion failed;
    failed.status = PendingUploadStatus::failed;
    // Ten retries is the limit at which the state changes from retrying to given up, so the final
    // failure text is expected.
    failed.retryCount = 10;
    const PendingUploadsTable q;
    // Changes only status and retry count. The progress set above is still there and must no
    // longer show.
    awaitTask(database()->update(failed, q.id.equals(queueId)));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return statusOf(tiles) == localizationsFor("it")->releasesStatusFailed(); }, 5000));

    // Between this and the update of the release there is neither queue row nor mark, so the line
    // may briefly say that another device is sending; the poll below waits past that.
    awaitTask(database()->deleteWhere(q, q.id.equals(queueId)));
    AppReleasesCompanion ready;
    ready.fileReadyAt = std::optional<QDateTime>(QDateTime::currentDateTime());
    const AppReleasesTable t;
    awaitTask(database()->update(ready, t.id.equals(id)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return statusOf(tiles) == QStringLiteral("Caricato"); }, 5000));

    // Nothing changes in the database here, so the new text can only come from the tiles reacting
    // to the language.
    localizer.setLocale(QStringLiteral("de"));
    EXPECT_EQ(statusOf(tiles), localizationsFor("de")->releasesStatusUploaded());
}
