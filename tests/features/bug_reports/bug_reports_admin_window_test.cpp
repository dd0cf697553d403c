// The operator's triage in a real window with the Material style, over the
// backend stand-in: rendered in Italian and German at a desktop and a phone
// width (<build>/renders/) with both groups, the log dialog and the empty
// state; driven by clicks: the open/resolved selector, resolve through its
// confirmation (cancelled, then confirmed), the log dialog with copy, save
// and close.
#include "features/bug_reports/data/bug_report_service.h"
#include "features/bug_reports/presentation/bug_reports_admin_screen/bug_reports_admin_view_model.h"

#include "core/cloud/backend_client.h"
#include "core/cloud/backend_client_setup.h"
#include "core/cloud/supabase_client_provider.h"
#include "core/diagnostics/debug_log.h"
#include "l10n/generated/app_localizations.h"

#include "devbackend/devbackend_fixture.h"
#include "support/app_sessions.h"
#include "support/await_task.h"
#include "support/backend_sign_in.h"
#include "support/card_window.h"
#include "support/fake_credential_store.h"
#include "support/fake_file_picker.h"
#include "support/message_capture.h"
#include "support/theme_environment.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

// These tests run the bug report triage screen against a live test backend and check it both as
// drawn and as stored. The fixture signs an operator in through the container, sends one real
// report from a second client, and adds four rows with fixed times. Each test then builds a view
// model from that container, waits until it is loaded, and puts it in a window whose items are
// found by object name and clicked. The locale is set before the view model is made, and the view
// model must outlive its window. Later checks rely on the seeded split of three open and two
// resolved reports.
Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_BugReportsPlugin)

using namespace devbackend_testing;
using namespace render_support;

namespace {

// Runs while statics are initialised, before any test body; the variable exists only so that the
// call can be made at namespace scope.
const auto *const themeEnvironment = addThemeEnvironment();

// The seeded times are offsets from this fixed UTC instant, so their order does not depend on when
// the test runs.
const QDateTime kBase(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC);

// The triage view filling the window, with the snack-bar host above it.
struct TriageWindow {
    // Declared before the engine and so destroyed after it: the QML scene holds a pointer to the
    // messenger inside this recorder.
    SnackBarRecorder snackBars;
    QQmlApplicationEngine engine;
    // Owned by the engine. It stays null when the QML fails to load, so callers test it before
    // they look for items.
    QQuickWindow *window = nullptr;

    // The view model is borrowed, not owned. Callers declare it before this struct, so reverse
    // destruction takes the window down first.
    TriageWindow(BugReportsAdminViewModel *viewModel, QSize size)
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        // Must precede loadData: messenger and viewModel are required properties, and the root
        // object cannot be created without them. The size goes in the same way, so the first
        // layout already has the final width.
        engine.setInitialProperties({{"messenger", QVariant::fromValue(&snackBars.messenger)},
                                     {"viewModel", QVariant::fromValue<QObject *>(viewModel)},
                                     {"width", size.width()},
                                     {"height", size.height()}});
        engine.loadData(R"(
import QtQuick
import QtQuick.Controls
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.BugReports

ApplicationWindow {
    id: window
    required property ScaffoldMessenger messenger
    required property BugReportsAdminViewModel viewModel
    visible: true
    BugReportsAdminView {
        objectName: "triage"
        anchors.fill: parent
        viewModel: window.viewModel
    }
    SnackBarHost {
        anchors.fill: parent
        messenger: window.messenger
    }
}
)");
        // A QML error leaves the list of root objects empty, and calling first() on it would be
        // invalid.
        if (!engine.rootObjects().isEmpty()) {
            window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        }
        // Leaves the pointer two pixels inside the bottom right corner, (1278, 798) for a 1280 by
        // 800 window, so that hover effects do not depend on where earlier clicks left it.
        if (window && QTest::qWaitForWindowExposed(window)) {
            QTest::mouseMove(window, QPoint(size.width() - 2, size.height() - 2));
        }
    }
    QObject *view() const { return findItem(window, "triage"); }
    // Dialogs are reached through properties of the view, looked up anew on each call. The view
    // must exist, as the result of the search is dereferenced unchecked.
    QObject *logDialog() const { return view()->property("logDialog").value<QObject *>(); }
    QObject *confirmation() const { return view()->property("confirmation").value<QObject *>(); }
    // For a Qt Quick popup, opened turns true only once the enter transition has finished, and
    // turns false as soon as closing begins.
    bool logShown() const { return logDialog()->property("opened").toBool(); }
};

class BugReportsAdminWindowTest : public DevBackendTest {
protected:
    // The order matters: the log gets its line before the report is sent, the client is made
    // before it is read from the container, and the sent row is identified while it is still the
    // only one.
    void prepare() override
    {
        // A fatal assertion inside a helper returns from that helper alone; this wrapper makes it
        // end the preparation too.
        ASSERT_NO_FATAL_FAILURE(seedCompany("ACME", 100));
        ASSERT_TRUE(logDir.isValid());
        ASSERT_TRUE(DebugLog::instance().init(logDir.path()));
        DebugLog::instance().add("sync", "sincronizzazione completata: 42 righe");
        awaitTask(initializeBackendClient(container, QUrl(QString::fromStdString(api().env().url)),
                                          QString::fromStdString(api().env().publishableKey), store));
        // The operator signs in without a company code, on the client the container holds and the
        // view models will use.
        signInBackend(api(), *container.read(supabaseClientProvider).value(), api().env().operatorEmail,
                      api().env().operatorPassword, std::nullopt);

        // One report with its log file, sent by the office of ACME, then
        // rows as older devices and other roles left them.
        FakeCredentialStore officeStore;
        // A separate client with its own credential store, so the office sign-in does not replace
        // the operator's session in the container.
        auto office =
            std::make_shared<BackendClient>(QUrl(QString::fromStdString(api().env().url)),
                                            QString::fromStdString(api().env().publishableKey), officeStore);
        signInBackend(api(), *office, officeEmail("ACME"), "office-pass-ACME", "ACME");
        BugReportService sender(office, DebugLog::instance());
        ASSERT_EQ(
            awaitTask(sender.send("Dopo la firma del cliente il rapporto resta in bozza e non si invia.",
                                  sessionOf(AppRole::office, "ACME", "Giulia Bianchi"))),
            BugReportSendResult::sent);
        // The id is not known on this side after sending, so it is read back. Exactly one row may
        // exist here, or the first one might be another report.
        const QJsonArray rows = operatorApi().get("/rest/v1/bug_reports?select=id").array();
        ASSERT_EQ(rows.size(), 1);
        sentId = rows.first().toObject().value("id").toString();
        ASSERT_LT(operatorApi()
                      .patch("/rest/v1/bug_reports?id=eq." + sentId.toStdString(),
                             QJsonObject{{"created_at", kBase.addSecs(3 * 3600).toString(Qt::ISODate)}})
                      .status,
                  300);

        // Builds a row dated the given hours before the base time: 2 gives 07:30 the same day, 30
        // gives 03:30 the day before. The log path is null throughout, so the report sent through
        // the service is the one whose log the tests open.
        const auto report = [](const char *id, int hoursBefore, const char *note, bool resolved) {
            return QJsonObject{
                {"id", id},
                {"created_at", kBase.addSecs(-3600 * hoursBefore).toString(Qt::ISODate)},
                {"company_code", "SUPERADMIN"},
                {"role", "superadmin"},
                {"reporter", QJsonValue::Null},
                {"app_version", "1.1.4 (8)"},
                {"platform", "Android 14 (Samsung Galaxy A54)"},
                {"note", note},
                {"status", resolved ? "resolved" : "open"},
                {"resolved_at", resolved ? QJsonValue(kBase.toString(Qt::ISODate)) : QJsonValue::Null},
                {"log_path", QJsonValue::Null},
                {"log_bytes", QJsonValue::Null}};
        };
        // With the sent report this makes three open (the sent one, t-1, c-1) and two resolved
        // (r-1, r-2), the counts the selector test expects.
        seed("bug_reports",
             QJsonArray{report("t-1", 2, "La mappa della campagna non carica le tessere in galleria.", false),
                        report("c-1", 30, "Non vedo il PDF dell'ultimo intervento.", false),
                        report("r-1", 50, "Il timbro di uscita segnava l'ora sbagliata.", true),
                        report("r-2", 80, "Doppia notifica all'avvio.", true)});
        const struct {
            const char *id;
            const char *company;
            const char *role;
            const char *reporter;
        } origins[] = {{"t-1", "ACME", "technician", "Luca Verdi"},
                       {"c-1", "ACME", "client", "Bar Centrale S.r.l."},
                       {"r-1", "ACME", "magazziniere", "Paolo"}};
        // Overwrites the origin of three seeded rows. r-2 is not in the table and keeps
        // SUPERADMIN, superadmin and a null reporter.
        for (const auto &o : origins) {
            ASSERT_LT(operatorApi()
                          .patch(std::string("/rest/v1/bug_reports?id=eq.") + o.id,
                                 QJsonObject{
                                     {"company_code", o.company}, {"role", o.role}, {"reporter", o.reporter}})
                          .status,
                      300);
        }
    }

    // Makes a new view model and waits up to ten seconds for it to load. It uses EXPECT because a
    // fatal assertion cannot be used in a function that returns a value; after a timeout the
    // caller still gets the model, with the failure recorded.
    std::unique_ptr<BugReportsAdminViewModel> openScreen()
    {
        auto screen = std::make_unique<BugReportsAdminViewModel>(container, localizer);
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen->state() == "loaded"; }, 10000));
        return screen;
    }

    QTemporaryDir logDir;
    // Handed to the client set up in the container, and declared ahead of the container so that it
    // is destroyed later.
    FakeCredentialStore store;
    ProviderContainer container;
    Localizer localizer;
    QString sentId;
};

// Two languages by two sizes give four passes with three pictures each, then four more of the
// empty state: sixteen renders, with names such as open_it_1280.
TEST_F(BugReportsAdminWindowTest, BothGroupsTheLogAndTheEmptyStateInItalianAndGerman)
{
    MessageCapture messages;
    const QList<QSize> sizes{QSize(1280, 800), QSize(390, 844)};
    for (const QString language : {"it", "de"}) {
        localizer.setLocale(language);
        for (const QSize size : sizes) {
            const QString name = QStringLiteral("%1_%2").arg(language).arg(size.width());
            SCOPED_TRACE(name.toStdString());
            // Each pass gets its own view model and window, so the chosen group and an open dialog
            // do not carry over from the previous one.
            auto screen = openScreen();
            TriageWindow view(screen.get(), size);
            ASSERT_TRUE(view.window);
            ASSERT_TRUE(waitUntilShown(view.window, "bugReportTile:" + sentId));
            expectTextsWhole(view.window, "open " + name);
            saveRender(view.window, "bug_reports_admin_open_" + name);

            click(view.window, "bugReportsResolvedGroup");
            ASSERT_TRUE(waitUntilShown(view.window, "bugReportTile:r-1"));
            expectTextsWhole(view.window, "resolved " + name);
            saveRender(view.window, "bug_reports_admin_resolved_" + name);

            // Back to the open group, because the sent report, which has a log, is listed there.
            click(view.window, "bugReportsOpenGroup");
            ASSERT_TRUE(waitUntilShown(view.window, "bugReportTile:" + sentId));
            QQuickItem *tile = item(view.window, "bugReportTile:" + sentId);
            // The button is searched for inside its tile, since other tiles hold items with the
            // same object name.
            click(view.window, findItem(tile, "bugReportViewLog"));
            ASSERT_TRUE(QTest::qWaitFor([&] { return view.logShown(); }, 10000));
            ASSERT_TRUE(waitUntilShown(view.window, "bugReportLogText"));
            expectDialogTextsWhole(view.window, view.logDialog(), "log " + name);
            saveRender(view.window, "bug_reports_admin_log_" + name);
        }
    }

    // No report at all.
    ASSERT_LT(operatorApi().del("/rest/v1/bug_reports?id=neq.none").status, 300);
    // The delete above matches all rows, as no report has the id "none". The view models made
    // below therefore load an empty list.
    for (const QString language : {"it", "de"}) {
        localizer.setLocale(language);
        for (const QSize size : sizes) {
            const QString name = QStringLiteral("%1_%2").arg(language).arg(size.width());
            auto screen = openScreen();
            TriageWindow view(screen.get(), size);
            ASSERT_TRUE(waitUntilShown(view.window, "bugReportsEmpty"));
            expectTextsWhole(view.window, "empty " + name);
            saveRender(view.window, "bug_reports_admin_empty_" + name);
        }
    }
    // Warnings are gathered from the top of the test, so a binding error in any of the windows
    // fails it even if the pictures look right.
    EXPECT_TRUE(messages.qmlWarnings().isEmpty()) << messages.qmlWarnings().join("\n").toStdString();
}

// One continuous session: the steps share a window and a view model, so each must leave the
// dialogs closed and the expected group chosen for the next.
TEST_F(BugReportsAdminWindowTest, TheSelectorResolveWithItsConfirmationAndTheLogDialog)
{
    MessageCapture messages;
    localizer.setLocale("it");
    const AppLocalizations &texts = localizer.catalogue();
    auto screen = openScreen();
    TriageWindow view(screen.get(), QSize(1280, 800));
    ASSERT_TRUE(view.window);
    ASSERT_TRUE(waitUntilShown(view.window, "bugReportTile:" + sentId));
    // The selector: the counts of both groups, the tiles of the chosen one.
    QQuickItem *openGroup = item(view.window, "bugReportsOpenGroup");
    // Both pointers serve only until a report is resolved; the selector is then looked up again.
    QQuickItem *resolvedGroup = item(view.window, "bugReportsResolvedGroup");
    EXPECT_TRUE(openGroup->property("checked").toBool());
    EXPECT_NE(buttonShowing(openGroup, "Aperte (3)"), nullptr);
    EXPECT_NE(buttonShowing(resolvedGroup, "Risolte (2)"), nullptr);
    EXPECT_TRUE(shows(view.window, "bugReportTile:t-1"));
    EXPECT_FALSE(shows(view.window, "bugReportTile:r-1"));
    click(view.window, resolvedGroup);
    ASSERT_TRUE(waitUntilShown(view.window, "bugReportTile:r-2"));
    EXPECT_FALSE(shows(view.window, "bugReportTile:t-1"));
    QQuickItem *resolvedTile = item(view.window, "bugReportTile:r-1");
    // The buttons exist in the tile but are hidden, so the check is on visibility and not on
    // whether they are found.
    EXPECT_FALSE(findItem(resolvedTile, "bugReportViewLog")->isVisible());
    EXPECT_FALSE(findItem(resolvedTile, "bugReportResolve")->isVisible());
    EXPECT_EQ(findItem(resolvedTile, "bugReportLogLine")->property("text").toString(),
              texts.bugAdminLogDeleted());
    // The role appears as it is stored in the row, between company and reporter.
    EXPECT_EQ(findItem(resolvedTile, "bugReportMeta")->property("text").toString(),
              "ACME · magazziniere · Paolo");
    click(view.window, openGroup);
    ASSERT_TRUE(waitUntilShown(view.window, "bugReportTile:t-1"));

    // The log: the text as sent; copy and save; the close button.
    QFile sentLog;
    click(view.window, findItem(item(view.window, "bugReportTile:" + sentId), "bugReportViewLog"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.logShown(); }, 10000));
    // The text on screen is the reference for both the clipboard and the saved file below.
    const QString shown = textOf(view.window, "bugReportLogText");
    EXPECT_TRUE(shown.startsWith("=== Segnalazione Vantoro ===\n"));
    // This is the line added to the debug log before sending, so it has made the whole way through
    // the backend and back.
    EXPECT_TRUE(shown.contains("[sync] sincronizzazione completata: 42 righe"));
    click(view.window, "bugReportCopyLog");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), shown);
    expectSnackBarOnTop(view.window, texts.bugAdminLogCopied());
    QTemporaryDir folder;
    FakeFilePicker picker;
    // The answer is a folder, not a file: the name is made by the code under test, from the
    // company code and the first eight characters of the report id.
    picker.saveAnswers = {folder.path()};
    click(view.window, "bugReportSaveLog");
    expectSnackBarOnTop(view.window, texts.bugAdminLogSaved());
    QFile saved(folder.filePath("segnalazione-ACME-" + sentId.left(8) + ".log"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Compared as UTF-8 bytes; the file is opened without text mode, so a changed line ending
    // would show up.
    EXPECT_EQ(saved.readAll(), shown.toUtf8());
    click(view.window, "bugReportCloseLog");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.logShown(); }, 5000));
    // Opened is already false while the exit transition runs. Waiting for visible as well keeps
    // the fading dialog from catching the next click.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.logDialog()->property("visible").toBool(); }, 5000));

    // Resolve asks first: Cancel keeps the report open; confirmed, it moves
    // to the resolved group after the reload.
    const auto resolveButtonOf = [&](const QString &id) {
        return findItem(item(view.window, "bugReportTile:" + id), "bugReportResolve");
    };
    click(view.window, resolveButtonOf(sentId));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.confirmation()->property("opened").toBool(); }, 5000));
    EXPECT_EQ(view.confirmation()->property("title").toString(), texts.bugAdminResolveTitle());
    EXPECT_EQ(textOf(view.window, "confirmationMessage"), texts.bugAdminResolveBody());
    EXPECT_EQ(textOf(view.window, "confirmationConfirm"), texts.bugAdminResolve());
    click(view.window, "confirmationCancel");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.confirmation()->property("visible").toBool(); }, 5000));
    // Cancelling must leave the count at three; the second attempt below starts from it.
    EXPECT_EQ(screen->openCount(), 3);

    click(view.window, resolveButtonOf(sentId));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.confirmation()->property("opened").toBool(); }, 5000));
    click(view.window, "confirmationConfirm");
    // The state alone proves nothing, as it may still be "loaded" from before the click. The count
    // falling from 3 to 2 shows that the resolve took effect.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return screen->state() == "loaded" && screen->openCount() == 2; }, 10000));
    EXPECT_FALSE(shows(view.window, "bugReportTile:" + sentId));
    // The counts changed: the selector shows new segments.
    EXPECT_NE(buttonShowing(item(view.window, "bugReportsResolvedGroup"), "Risolte (3)"), nullptr);
    // Reads the row from the backend, so the change is proved to be stored and not just shown by
    // the view model.
    const QJsonArray row =
        operatorApi().get("/rest/v1/bug_reports?select=status&id=eq." + sentId.toStdString()).array();
    ASSERT_EQ(row.size(), 1);
    EXPECT_EQ(row.first().toObject().value("status").toString(), "resolved");
    EXPECT_TRUE(messages.qmlWarnings().isEmpty()) << messages.qmlWarnings().join("\n").toStdString();
}

} // namespace
