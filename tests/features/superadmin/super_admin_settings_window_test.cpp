// The operator's settings section in a real window under a virtual X server
// with the Material style, as the program mounts it, against the backend
// stand-in, signed in as the operator: the cards in their order with the
// password card only once the operator settings row arrives; the upload
// dialog's platform drop-down and file button (the fake picker), an upload
// that needs a version and a file, shows the row waiting and then uploaded
// once the file queue has run; the delete confirmation that keeps the
// release when cancelled; an upload that fails before the release is queued
// and a pick that fails, each keeping the dialog with its values and the
// error in it. The page (scrolled top to bottom), the upload dialog and the
// delete dialog are rendered at 1280×800 and 390×844 in Italian and German
// to <build>/renders/, every text checked for clipping and overlap.
#include "app/super_admin_settings_page.h"
#include "features/superadmin/presentation/screens/super_admin_settings_view_model.h"

#include "core/cloud/remote_paths.h"
#include "core/cloud/supabase_storage_service_provider.h"
#include "core/utils/password_hash.h"
#include "l10n/generated/app_localizations.h"
#include "shared/widgets/scaffold_messenger.h"

#include "features/auth/app_container_fixture.h"
#include "support/app_sessions.h"
#include "support/card_window.h"
#include "support/fake_file_picker.h"
#include "support/message_capture.h"
#include "support/snack_bar_recorder.h"
#include "support/theme_environment.h"

#include <QElapsedTimer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

// Drives the operator's settings screen with clicks and typed keys, and compares three views of
// the same state: what the window shows, what the view model exposes and which rows the backend
// holds. The fixture signs in first, a test then arranges its rows, and only after that does
// openWindow build the view model, the engine and the window together. The test and the view model
// share one localizer, so a language change reaches both the open window and the expected texts.
// closeWindow takes everything down in the opposite direction and fails the test on QML warnings.
Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_SuperAdminPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_TourPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_TourAnchorsPlugin)

using namespace devbackend_testing;
using namespace render_support;

namespace {

// Initialising this constant is what makes the call, so the theme is set up at program start
// without any test asking for it.
const auto *const themeEnvironment = addThemeEnvironment();

// The first entry doubles as the working size: tests open the window with kSizes[0] and go back to
// it after a rendering loop. The name ends up in the picture's file name.
const struct {
    const char *name;
    QSize size;
} kSizes[] = {{"desktop", {1280, 800}}, {"phone", {390, 844}}};

// The length is given explicitly because the literal holds a zero byte in fourth place; without it
// the array would end after three bytes instead of 20.
const QByteArray kInstaller = QByteArray("MZ\x90\x00 installer bytes", 20);

// Both required properties must arrive with the initial properties, or the window is not created.
// The snack bar host is declared after the screen and therefore stacks above it. Width and height
// are missing here because openWindow supplies them per test.
constexpr char kWindow[] = R"(
import QtQuick
import QtQuick.Controls
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.SuperAdmin

ApplicationWindow {
    id: window
    required property ScaffoldMessenger messenger
    required property QtObject viewModel
    visible: true
    color: AppTheme.pageBackground
    SuperAdminSettingsScreen {
        anchors.fill: parent
        viewModel: window.viewModel
    }
    SnackBarHost {
        anchors.fill: parent
        messenger: window.messenger
    }
}
)";

// Holds one window with everything it depends on. The window belongs to the engine, the view model
// to the fixture, and the helpers below assume that openWindow has succeeded.
class SuperAdminSettingsWindowTest : public AppContainerTest {
protected:
    void prepare() override
    {
        // The base goes first because the container and the cloud access used below come from it.
        AppContainerTest::prepare();
        // The backend session and the app's own session are separate: this one lets database calls
        // through as the operator, while the session provider below tells the app which role is
        // signed in.
        ASSERT_EQ(awaitTask(cloud()->startCloudSession(std::nullopt,
                                                       QString::fromStdString(api().env().operatorEmail),
                                                       QString::fromStdString(api().env().operatorPassword))),
                  CloudSessionState::active);
        container->notifier(sessionProvider)
            .setState(
                sessionOf(AppRole::superAdmin, QStringLiteral("SUPERADMIN"), QStringLiteral("Operatore")));
        localizer.setLocale(QStringLiteral("it"));
    }
    void TearDown() override
    {
        // The window goes before the base class cleans up, since the view model was created from
        // the base's container.
        closeWindow();
        AppContainerTest::TearDown();
    }

    void openWindow(QSize size)
    {
        // Created without a parent, so closeWindow has to delete it. Rows that must exist, or be
        // absent, at the first display have to be arranged before this call.
        viewModel = createSuperAdminSettingsViewModel(*container, localizer, nullptr);
        engine = std::make_unique<QQmlApplicationEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        // Initial properties only apply to objects created afterwards, so they are set before
        // loadData.
        engine->setInitialProperties(
            {{QStringLiteral("messenger"), QVariant::fromValue(&snackBars.messenger)},
             {QStringLiteral("viewModel"), QVariant::fromValue<QObject *>(viewModel)},
             {QStringLiteral("width"), size.width()},
             {QStringLiteral("height"), size.height()}});
        engine->loadData(kWindow);
        // A QML error leaves the list of root objects empty, so this is where a broken screen or
        // import shows up. The assertion ends only this helper, not the calling test.
        ASSERT_FALSE(engine->rootObjects().isEmpty());
        window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        ASSERT_TRUE(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // Parks the pointer near the top right corner, at (1278, 2) for the desktop size, so hover
        // effects do not depend on where an earlier test left it.
        QTest::mouseMove(window, QPoint(size.width() - 2, 2));
    }
    void closeWindow()
    {
        // The engine goes first because its window is bound to the view model; deleting the view
        // model earlier would leave live bindings reading a destroyed object. Both steps are
        // harmless when no window was opened.
        engine.reset();
        delete viewModel;
        viewModel = nullptr;
        window = nullptr;
        // Checked after the teardown so that warnings raised while the window is destroyed count
        // as well.
        EXPECT_EQ(messages.qmlWarnings(), QStringList());
    }

    // Reads the catalogue of the current language, so an expectation built from it follows the
    // last setLocale.
    const AppLocalizations &texts() { return localizer.catalogue(); }
    // Asks the backend directly rather than the view model, which makes it an independent check of
    // what was really stored.
    QList<AppRelease> releases() { return awaitTask(database()->select(AppReleasesTable()).get()); }
    // Popups are objects rather than visual items, hence the lookup by object name among the
    // window's children. A null result is used by the tests as proof that a dialog has been
    // destroyed, not merely closed.
    QObject *popupNamed(const QString &name) { return window->findChild<QObject *>(name); }
    bool dialogOpen(const QString &name)
    {
        // A popup's opened property is true only while no enter or exit transition runs. True
        // therefore means ready for clicks, while false may also mean that the dialog is still
        // fading out.
        QObject *dialog = popupNamed(name);
        return dialog && dialog->property("opened").toBool();
    }
    QQuickItem *list() { return item(window, QStringLiteral("superAdminSettingsList")); }
    // Scrolls the page so that the item stands inside it.
    void scrollTo(QQuickItem *target)
    {
        QQuickItem *flick = list();
        QQuickItem *content = flick->property("contentItem").value<QQuickItem *>();
        // Measured against the content item, so the result does not depend on the current scroll
        // position.
        const qreal y = target->mapToItem(content, QPointF(0, 0)).y();
        // A page shorter than its viewport would give a negative limit, and std::clamp requires
        // the upper bound not to lie below the lower one.
        const qreal most = std::max<qreal>(0, flick->property("contentHeight").toReal() - flick->height());
        // Leaves 16 pixels above the target where the range allows it. With a content height of
        // 1200 and a viewport of 800 the limit is 400: a target at 300 scrolls to 284, one at 700
        // to 400 and one at 10 to 0.
        flick->setProperty("contentY", std::clamp<qreal>(y - 16, 0, most));
        QTest::qWait(50);
    }
    // Every text of the page shows whole and apart from the others: the
    // cards' column as laid out (whatever the scroll), the title bar, and
    // the floating button over the page.
    void expectPageTextsWhole(const QString &what)
    {
        ASSERT_TRUE(waitUntilSettled(window));
        QStringList problems;
        // Each part is checked on its own, so the floating button lying over the cards is not
        // reported as an overlap with them.
        for (const char *part : {"superAdminSettingsCards", "sectionTitle", "releasesUploadNewButton"}) {
            problems += textLayoutProblems(item(window, QString::fromLatin1(part)));
        }
        EXPECT_TRUE(problems.isEmpty()) << what.toStdString() << ":\n"
                                        << problems.join(QLatin1Char('\n')).toStdString();
    }
    // The status line of the only release row.
    QString statusText()
    {
        // Goes through the list model that the page is given, so the text is the one meant for
        // display. Anything but exactly one row gives an empty string, which lets callers poll
        // this before the row has arrived.
        auto *tiles = viewModel->releases()->property("releases").value<QAbstractItemModel *>();
        if (!tiles || tiles->rowCount() != 1) {
            return {};
        }
        // Role numbers are not fixed here, so the role is looked up backwards from its name.
        return tiles->data(tiles->index(0, 0), tiles->roleNames().key("statusText")).toString();
    }
    void openUploadDialog()
    {
        click(window, QStringLiteral("releasesUploadNewButton"));
        // Waits for the end of the enter transition, so the clicks that follow land on controls
        // that no longer move.
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialogOpen(QStringLiteral("releaseUploadDialog")); }, 5000));
    }
    // Needs the dialog open and keeps it open: language and size change underneath it, which also
    // shows that it translates and lays itself out again while in use. Two languages and two sizes
    // give four pictures, for instance superadmin_settings_upload_de_phone.
    void renderUploadDialog(const QString &what)
    {
        for (const char *language : {"it", "de"}) {
            localizer.setLocale(QString::fromLatin1(language));
            for (const auto &size : kSizes) {
                resize(window, size.size);
                expectDialogTextsWhole(window, popupNamed(QStringLiteral("releaseUploadDialog")),
                                       what + QStringLiteral(" ") + QString::fromLatin1(language));
                saveRender(window,
                           QStringLiteral("superadmin_settings_%1_%2_%3")
                               .arg(what, QString::fromLatin1(language), QString::fromLatin1(size.name)));
            }
        }
        // Puts back the language and size the calling test works with, since its next clicks and
        // text comparisons rely on them.
        localizer.setLocale(QStringLiteral("it"));
        resize(window, kSizes[0].size);
    }

    Localizer localizer;
    // Collects QML warnings for the check in closeWindow.
    MessageCapture messages;
    // Its messenger is handed to the window, so messages are displayed and recorded at once; timed
    // pairs each one with its duration in milliseconds.
    SnackBarRecorder snackBars;
    // Answers are queued before the click that opens the picker, and each request is recorded for
    // later checks.
    FakeFilePicker picker;
    // Owned by the fixture and deleted in closeWindow, after the engine.
    SuperAdminSettingsViewModel *viewModel = nullptr;
    std::unique_ptr<QQmlApplicationEngine> engine;
    // Borrowed from the engine and invalid once that is reset, so closeWindow clears it.
    QQuickWindow *window = nullptr;
};

TEST_F(SuperAdminSettingsWindowTest, TheCardsStandInOrderAndThePasswordCardComesWithTheRow)
{
    // The row arrives after the page shows.
    const SuperAdminSettingsTable t;
    // Removed before the window opens; otherwise the password card could be there from the start
    // and the late arrival would go untested.
    awaitTask(database()->deleteWhere(t, t.slug.equals(QStringLiteral("SUPERADMIN"))));
    openWindow(kSizes[0].size);
    // Waiting for another card first gives the absence check below its meaning: the page is up,
    // and only the password card is missing.
    waitUntilShown(window, QStringLiteral("superAdminVersionCard"));
    EXPECT_FALSE(findItem(window, QStringLiteral("superAdminPasswordCard")));
    EXPECT_EQ(viewModel->passwordCard(), nullptr);
    EXPECT_TRUE(shows(window, QStringLiteral("releasesEmpty")));

    // Written straight to the database while the page is open, so the card can appear only if the
    // view model follows the table.
    awaitTask(database()->insert(SuperAdminSettingsCompanion::insert(PasswordHash::hash("master-1"))));
    waitUntilShown(window, QStringLiteral("superAdminPasswordCard"));

    const QStringList order{"superAdminTourCard",    "superAdminPasswordCard",      "superAdminBillingCard",
                            "superAdminSupportCard", "superAdminLanguageCard",      "superAdminReportBugCard",
                            "superAdminVersionCard", "releasesDistributionHeading", "releasesEmpty"};
    QQuickItem *content = list()->property("contentItem").value<QQuickItem *>();
    // Starts below zero so that a first card standing exactly at the top passes.
    qreal previousBottom = -1;
    for (const QString &name : order) {
        QQuickItem *card = item(window, name);
        ASSERT_TRUE(card && card->isVisible()) << name.toStdString();
        const qreal top = card->mapToItem(content, QPointF(0, 0)).y();
        EXPECT_GT(top, previousBottom) << name.toStdString() << " stands below the one before";
        // One pixel of slack lets cards touch. A card at 0 with height 100 gives 99, so the next
        // may start at 100 but not at 99.
        previousBottom = top + card->height() - 1;
    }

    // The page scrolled from the top to the end, in both languages and sizes.
    for (const char *language : {"it", "de"}) {
        localizer.setLocale(QString::fromLatin1(language));
        for (const auto &size : kSizes) {
            resize(window, size.size);
            expectPageTextsWhole(QStringLiteral("page %1 %2").arg(language, size.name));
            QQuickItem *flick = list();
            const qreal end = std::max<qreal>(0, flick->property("contentHeight").toReal() - flick->height());
            int step = 0;
            // Consecutive pictures overlap by 80 pixels so nothing is lost at a seam. With a
            // viewport of 700 and content of 1700, end is 1000 and the pictures are taken at 0,
            // 620 and 1000. A page that fits gives a single picture.
            for (qreal y = 0;; y = std::min(end, y + flick->height() - 80)) {
                flick->setProperty("contentY", y);
                saveRender(window, QStringLiteral("superadmin_settings_page_%1_%2_%3")
                                       .arg(QString::fromLatin1(language), QString::fromLatin1(size.name))
                                       .arg(++step));
                if (y >= end) {
                    break;
                }
            }
            // The next size starts from the top again.
            flick->setProperty("contentY", 0);
        }
    }
}

TEST_F(SuperAdminSettingsWindowTest,
       AnUploadNeedsAVersionAndAFileShowsWaitingThenUploadedAndACancelledDeleteKeepsIt)
{
    openWindow(kSizes[0].size);
    waitUntilShown(window, QStringLiteral("releasesEmpty"));
    openUploadDialog();

    // The platform drop-down: Windows first, then Android, which is chosen.
    QQuickItem *platform = waitUntilShown(window, QStringLiteral("releasePlatform"));
    EXPECT_EQ(platform->property("count").toInt(), 2);
    EXPECT_EQ(platform->property("displayText").toString(), "Windows Desktop");
    click(window, platform);
    QQuickItem *android = nullptr;
    // The entries exist only once the drop-down has opened, so they are searched for repeatedly;
    // the assignment inside the condition keeps the entry for the click below.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (android = buttonShowing(window->contentItem(), "Android")) != nullptr; }, 5000));
    EXPECT_TRUE(buttonShowing(window->contentItem(), "Windows Desktop"));
    click(window, android);
    ASSERT_TRUE(QTest::qWaitFor([&] { return platform->property("displayText").toString() == "Android"; }));

    // Neither without a file nor without a version does Upload do anything.
    click(window, QStringLiteral("releaseUploadConfirm"));
    // There is no event to wait for when nothing should happen, so a fixed pause gives a wrongly
    // started upload time to show itself.
    QTest::qWait(200);
    EXPECT_TRUE(dialogOpen(QStringLiteral("releaseUploadDialog")));
    EXPECT_TRUE(releases().isEmpty());

    // The file button: a picked file shows its name.
    picker.answers.append(PickedFile{QStringLiteral("/scaricati/Vantoro Setup 2026.apk"), kInstaller});
    click(window, QStringLiteral("releaseChooseFile"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return textOf(window, QStringLiteral("releaseFileText")) == "Vantoro Setup 2026.apk"; }, 5000));
    ASSERT_EQ(picker.requests.size(), 1);
    // The picker is offered the installer types of both platforms, even though Android is selected
    // at this point.
    EXPECT_EQ(picker.requests.first().extensions, QStringList({"exe", "msi", "apk"}));
    click(window, QStringLiteral("releaseUploadConfirm"));
    QTest::qWait(200);
    EXPECT_TRUE(dialogOpen(QStringLiteral("releaseUploadDialog"))) << "a blank version";
    EXPECT_TRUE(releases().isEmpty());

    click(window, QStringLiteral("releaseVersionField"));
    // The surrounding spaces are deliberate: the stored label is compared further down with the
    // trimmed 2026.09.15.
    typeText(window, QStringLiteral("  2026.09.15 "));
    click(window, QStringLiteral("releaseNotesField"));
    typeText(window, QStringLiteral("   "));
    renderUploadDialog(QStringLiteral("upload"));

    // The file queue is busy with another transfer, held by the stand-in,
    // so the release's file waits for the next pass.
    const auto storage = container->read(supabaseStorageServiceProvider);
    // The queue needs a real file to transfer, so one is written into the storage service's own
    // documents folder.
    const QString held = QDir(storage->documentsDir()).filePath(QStringLiteral("held.bin"));
    QFile heldFile(held);
    ASSERT_TRUE(heldFile.open(QIODevice::WriteOnly));
    heldFile.write(kInstaller);
    heldFile.close();
    // Delays one single request by three seconds. The count of 1 matters: the release's own
    // transfer afterwards must run at normal speed.
    api().injectFault(QJsonObject{{"path", "/functions/v1/vantoro-files"}, {"delayMs", 3000}, {"count", 1}});
    FileTransferRequest holding{bucket::appReleases, QStringLiteral("PLATFORM"),
                                QStringLiteral("application/octet-stream"), held,
                                QStringLiteral("PLATFORM/app-releases/held.bin")};
    awaitTask(storage->enqueueUpload(std::move(holding)));
    // Without a transfer still in progress here, the release could be uploaded before its waiting
    // status is ever seen.
    ASSERT_TRUE(storage->isProcessing());

    click(window, QStringLiteral("releaseUploadConfirm"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogOpen(QStringLiteral("releaseUploadDialog")); }, 10000));
    expectSnackBarOnTop(window, texts().releasesUploadStarted());
    // Started as soon as the snack bar has been seen, so that the checks in between count towards
    // its display time.
    QElapsedTimer shown;
    shown.start();
    ASSERT_EQ(snackBars.timed.size(), 1);
    EXPECT_EQ(snackBars.timed.first().second, 6000);
    // The row is already stored while its file still waits, which is what allows the page to show
    // a waiting release.
    ASSERT_EQ(releases().size(), 1);
    const AppRelease release = releases().first();
    EXPECT_EQ(release.platform, AppReleasePlatform::android);
    EXPECT_EQ(release.versionLabel, "2026.09.15");
    EXPECT_EQ(release.note, std::nullopt) << "blank notes are none";
    EXPECT_EQ(release.fileName, "Vantoro Setup 2026.apk");
    ASSERT_TRUE(QTest::qWaitFor([&] { return statusText() == texts().releasesStatusWaiting(); }, 5000))
        << statusText().toStdString();
    // The snack bar stays six seconds, longer than the others' four.
    QTest::qWait(std::max<qint64>(0, 4800 - shown.elapsed()));
    EXPECT_EQ(textOf(window, QStringLiteral("snackBarText")), texts().releasesUploadStarted());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shows(window, QStringLiteral("snackBarText")); }, 2500));

    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The release's file is not part of the pass that was held up, so a new pass is
            // started, but only when none is running. Each poll then looks at the status again.
            if (!storage->isProcessing()) {
                awaitTask(storage->processQueue());
            }
            return statusText() == texts().releasesStatusUploaded();
        },
        20000))
        << statusText().toStdString();
    for (const char *language : {"it", "de"}) {
        localizer.setLocale(QString::fromLatin1(language));
        for (const auto &size : kSizes) {
            resize(window, size.size);
            // Every resize changes the layout and thus the heading's position, so the page is
            // scrolled anew each time.
            scrollTo(item(window, QStringLiteral("releasesDistributionHeading")));
            expectPageTextsWhole(QStringLiteral("release row %1 %2").arg(language, size.name));
            saveRender(window, QStringLiteral("superadmin_settings_release_%1_%2")
                                   .arg(QString::fromLatin1(language), QString::fromLatin1(size.name)));
        }
    }
    localizer.setLocale(QStringLiteral("it"));
    resize(window, kSizes[0].size);

    // The delete confirmation: Cancel and Escape keep the release.
    const QString deleteButton = QStringLiteral("releaseDelete_%1").arg(release.id);
    // The first round renders the dialog and presses Cancel, the second leaves with Escape; both
    // must end with the release still stored.
    for (const bool escape : {false, true}) {
        scrollTo(item(window, deleteButton));
        click(window, deleteButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialogOpen(QStringLiteral("releaseDeleteDialog")); }, 5000));
        EXPECT_EQ(textOf(window, QStringLiteral("confirmationMessage")),
                  texts().releasesDeleteBody(QStringLiteral("Android · 2026.09.15")));
        if (escape) {
            QTest::keyClick(window, Qt::Key_Escape);
        } else {
            for (const char *language : {"it", "de"}) {
                localizer.setLocale(QString::fromLatin1(language));
                for (const auto &size : kSizes) {
                    resize(window, size.size);
                    expectDialogTextsWhole(window, popupNamed(QStringLiteral("releaseDeleteDialog")),
                                           QStringLiteral("delete %1").arg(language));
                    saveRender(window,
                               QStringLiteral("superadmin_settings_delete_%1_%2")
                                   .arg(QString::fromLatin1(language), QString::fromLatin1(size.name)));
                }
            }
            localizer.setLocale(QStringLiteral("it"));
            resize(window, kSizes[0].size);
            click(window, QStringLiteral("confirmationCancel"));
        }
        // Waits for the dialog object itself to be gone, so that the second round cannot mistake
        // the closing dialog for the new one.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !popupNamed(QStringLiteral("releaseDeleteDialog")); }, 5000));
        EXPECT_EQ(releases().size(), 1);
    }

    // Delete deletes.
    scrollTo(item(window, deleteButton));
    click(window, deleteButton);
    click(window, QStringLiteral("confirmationConfirm"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return releases().isEmpty(); }, 5000));
}

TEST_F(SuperAdminSettingsWindowTest, AFailingPickOrUploadKeepsTheDialogWithItsValuesAndShowsTheError)
{
    openWindow(kSizes[0].size);
    waitUntilShown(window, QStringLiteral("releasesEmpty"));
    openUploadDialog();
    picker.answers.append(PickedFile{QStringLiteral("/scaricati/setup.exe"), kInstaller});
    click(window, QStringLiteral("releaseChooseFile"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return textOf(window, QStringLiteral("releaseFileText")) == "setup.exe"; }, 5000));

    // A pick that fails keeps the file picked before.
    picker.answers.append(FakeFilePicker::Fail{QStringLiteral("file troppo grande")});
    click(window, QStringLiteral("releaseChooseFile"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return textOf(window, QStringLiteral("releaseUploadError")) ==
                   texts().commonErrorWithDetail(QStringLiteral("file troppo grande"));
        },
        5000));
    EXPECT_EQ(textOf(window, QStringLiteral("releaseFileText")), "setup.exe");

    // The scratch copy cannot be written: a file stands where its folder goes.
    const QString scratch = QDir(container->read(supabaseStorageServiceProvider)->documentsDir())
                                .filePath("app_releases_upload_scratch");
    // The parent folder may not exist yet, and the blocking file could not be created without it.
    QDir().mkpath(QFileInfo(scratch).path());
    QFile blocker(scratch);
    // Opening for writing creates the empty file, and no folder can be made at a path that a file
    // already occupies.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    click(window, QStringLiteral("releaseVersionField"));
    typeText(window, QStringLiteral("1.2.0"));
    click(window, QStringLiteral("releaseUploadConfirm"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QString error = textOf(window, QStringLiteral("releaseUploadError"));
            // The message with an empty detail serves as the expected beginning, because the
            // system's wording is not known in advance. The second condition is essential: the
            // error of the failed pick starts the same way and would end the wait at once.
            return error.startsWith(texts().commonErrorWithDetail(QString())) &&
                   error != texts().commonErrorWithDetail(QStringLiteral("file troppo grande"));
        },
        10000))
        << textOf(window, QStringLiteral("releaseUploadError")).toStdString();
    EXPECT_TRUE(dialogOpen(QStringLiteral("releaseUploadDialog")));
    // The button has to be usable again so that the operator can retry with the values still in
    // place.
    EXPECT_TRUE(item(window, QStringLiteral("releaseUploadConfirm"))->isEnabled());
    EXPECT_EQ(textOf(window, QStringLiteral("releaseVersionField")), "1.2.0");
    EXPECT_EQ(textOf(window, QStringLiteral("releaseFileText")), "setup.exe");
    // The failure comes before anything is stored, so neither a release row nor the message about
    // a started upload may exist.
    EXPECT_TRUE(releases().isEmpty());
    EXPECT_TRUE(snackBars.texts.isEmpty());
    renderUploadDialog(QStringLiteral("upload_failed"));

    // Cancel closes it.
    click(window, QStringLiteral("releaseUploadCancel"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !popupNamed(QStringLiteral("releaseUploadDialog")); }, 5000));
}

} // namespace
