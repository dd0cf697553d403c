// The operator's triage of problem reports against the backend stand-in,
// through the triage's view model over the program's service: the 500
// newest of 600 reports, open ones first, with the counts of both groups;
// the log as sent, copied and saved byte for byte; resolve and delete with
// the log object gone, also when an earlier attempt removed it; failures
// that change nothing; a row that cannot be read left out and logged.
#include "features/bug_reports/data/bug_report_service.h"
#include "features/bug_reports/presentation/bug_reports_admin_screen/bug_reports_admin_view_model.h"

#include "core/cloud/backend_client.h"
#include "core/cloud/backend_client_setup.h"
#include "core/cloud/cloud_files.h"
#include "core/cloud/supabase_client_provider.h"
#include "core/diagnostics/debug_log.h"
#include "core/i18n/display_format.h"
#include "core/i18n/view_dates.h"
#include "l10n/generated/app_localizations.h"

#include "devbackend/devbackend_fixture.h"
#include "support/app_sessions.h"
#include "support/await_task.h"
#include "support/backend_sign_in.h"
#include "support/fake_credential_store.h"
#include "support/fake_file_picker.h"
#include "support/snack_bar_recorder.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace devbackend_testing;

namespace {

const QDateTime kBase(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC);

// The container holds the operator's client, which the view model works with; operatorClient is
// the same client, used here for looking at stored files.
class BugReportsAdminTest : public DevBackendTest {
protected:
    void prepare() override
    {
        ASSERT_NO_FATAL_FAILURE(seedCompany("A", 100));
        ASSERT_TRUE(logDir.isValid());
        ASSERT_TRUE(log.init(logDir.path()));
        // The accents put multi-byte characters into each log file sent, so a slip in the encoding
        // would show in the byte comparison.
        log.add("app", "riga del registro con accenti: perché più");
        // Labels such as "Aperte (375)" are compared as Italian text.
        localizer.setLocale("it");
        awaitTask(initializeBackendClient(container, QUrl(QString::fromStdString(api().env().url)),
                                          QString::fromStdString(api().env().publishableKey), store));
        operatorClient = container.read(supabaseClientProvider).value();
        operatorClient->setRequestTimeout(std::chrono::seconds(5));
        signInBackend(api(), *operatorClient, api().env().operatorEmail, api().env().operatorPassword,
                      std::nullopt);
    }

    // A report of the office of A with its log file, sent as the program sends it.
    QString sendFromOffice(const QString &note)
    {
        // The office gets a client and a store of its own, so the operator stays signed in on the
        // container's client.
        FakeCredentialStore officeStore;
        auto office =
            std::make_shared<BackendClient>(QUrl(QString::fromStdString(api().env().url)),
                                            QString::fromStdString(api().env().publishableKey), officeStore);
        signInBackend(api(), *office, officeEmail("A"), "office-pass-A", "A");
        BugReportService sender(office, log);
        EXPECT_EQ(awaitTask(sender.send(note, sessionOf(AppRole::office, "A", "Ufficio A"))),
                  BugReportSendResult::sent);
        // Rows come oldest first, so the last is the report just sent, provided no other row
        // carries a later date.
        return rows().last().toObject().value("id").toString();
    }

    QJsonArray rows()
    {
        const HttpResult result = operatorApi().get("/rest/v1/bug_reports?select=*&order=created_at.asc");
        EXPECT_EQ(result.status, 200) << result.body;
        return result.array();
    }
    QJsonObject row(const QString &id)
    {
        const HttpResult result =
            operatorApi().get("/rest/v1/bug_reports?select=*&id=eq." + id.toStdString());
        EXPECT_EQ(result.status, 200) << result.body;
        // An empty object stands for a row that doesn't exist; the tests use it to confirm a
        // deletion.
        return result.array().isEmpty() ? QJsonObject() : result.array().first().toObject();
    }
    // Reports sent one right after the other get nearly equal times, so a test that depends on
    // their order sets them itself.
    void setCreatedAt(const QString &id, const QDateTime &at)
    {
        const HttpResult result = operatorApi().patch("/rest/v1/bug_reports?id=eq." + id.toStdString(),
                                                      QJsonObject{{"created_at", at.toString(Qt::ISODate)}});
        ASSERT_LT(result.status, 300) << result.body;
    }
    bool objectExists(const QString &path)
    {
        // Existence is tested by downloading. Only a 404 counts as gone; any other refusal also
        // returns false, but marks the test as failed.
        try {
            awaitTask(CloudFiles::forBackend(operatorClient)->download("bug-reports", path));
            return true;
        } catch (const CloudFilesException &e) {
            EXPECT_TRUE(isGone(e)) << e.what();
            return false;
        }
    }
    static bool isGone(const CloudFilesException &e) { return e.status() == 404; }

    std::unique_ptr<BugReportsAdminViewModel> openScreen()
    {
        // The view model starts loading when it is made. The wait ends on "loaded" and "failed"
        // alike, so the caller checks the state it needs.
        auto screen = std::make_unique<BugReportsAdminViewModel>(container, localizer);
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen->state() != "loading"; }, 10000));
        return screen;
    }
    // Runs an action of the screen and waits until it (and the reload after
    // it) finished.
    template <typename Action> void act(BugReportsAdminViewModel &screen, Action action)
    {
        int finished = 0;
        // Connected before the action runs, so a signal sent straight away is counted too.
        const QMetaObject::Connection c =
            QObject::connect(&screen, &BugReportsAdminViewModel::actionFinished, [&] { ++finished; });
        action();
        // Both conditions are needed: the action can report its end while the list is still
        // loading again.
        EXPECT_TRUE(QTest::qWaitFor([&] { return finished > 0 && screen.state() != "loading"; }, 10000));
        // The lambda refers to the local counter, so the connection must not outlive this call.
        QObject::disconnect(c);
    }
    QStringList idsShown(const BugReportsAdminViewModel &screen)
    {
        // These are the rows of the group on display, open or resolved; screen.list() holds both.
        QStringList ids;
        for (const QVariantMap &r : screen.reports()->rows()) {
            ids << r.value("id").toString();
        }
        return ids;
    }

    QTemporaryDir logDir;
    // The program's service writes to the process's log.
    DebugLog &log = DebugLog::instance();
    FakeCredentialStore store;
    ProviderContainer container;
    Localizer localizer;
    SnackBarRecorder snackBars;
    std::shared_ptr<BackendClient> operatorClient;
};

TEST_F(BugReportsAdminTest, The500NewestOf600OpenOnesFirstWithTheCountsOfBothGroups)
{
    // Report i is i minutes after the first; every fourth is resolved. Some
    // come from other companies and roles, one with a role nobody expects.
    QJsonArray reports;
    for (int i = 0; i < 600; ++i) {
        // 0, 4, 8 up to 596: 150 resolved and 450 open.
        const bool resolved = i % 4 == 0;
        reports.append(QJsonObject{
            {"id", QStringLiteral("r%1").arg(i, 3, 10, QLatin1Char('0'))},
            {"created_at", kBase.addSecs(60 * i).toString(Qt::ISODate)},
            {"company_code", "SUPERADMIN"},
            {"role", "superadmin"},
            {"note", QStringLiteral("nota %1").arg(i)},
            {"status", resolved ? "resolved" : "open"},
            {"resolved_at",
             resolved ? QJsonValue(kBase.addSecs(60 * i + 3600).toString(Qt::ISODate)) : QJsonValue::Null},
        });
    }
    seed("bug_reports", reports);
    // None of these numbers is divisible by four, so all four reports are open and show up in the
    // first group.
    const struct {
        const char *id;
        const char *company;
        const char *role;
    } origins[] = {{"r599", "A", "office"},
                   {"r598", "A", "technician"},
                   {"r597", "A", "client"},
                   {"r594", "A", "magazziniere"}};
    for (const auto &o : origins) {
        const HttpResult patched = operatorApi().patch(
            std::string("/rest/v1/bug_reports?id=eq.") + o.id,
            QJsonObject{{"company_code", o.company}, {"role", o.role}, {"reporter", "Mario"}});
        ASSERT_LT(patched.status, 300) << patched.body;
    }

    BugReportService service(operatorClient, log);
    const QList<BugReport> listed = awaitTask(service.list());
    // The cut to 500 goes by date alone, before the grouping: r099 is open and still drops out,
    // while the resolved r100 stays.
    ASSERT_EQ(listed.size(), 500);
    // r100..r599: 375 open, newest first, then 125 resolved, newest first.
    QStringList expected;
    for (int i = 599; i >= 100; --i) {
        if (i % 4 != 0) {
            expected << QStringLiteral("r%1").arg(i);
        }
    }
    for (int i = 599; i >= 100; --i) {
        if (i % 4 == 0) {
            expected << QStringLiteral("r%1").arg(i);
        }
    }
    QStringList ids;
    for (const BugReport &r : listed) {
        ids << r.id;
    }
    EXPECT_EQ(ids, expected);

    auto screen = openScreen();
    ASSERT_EQ(screen->state(), "loaded");
    const AppLocalizations &texts = localizer.catalogue();
    // Counted over the 500 loaded reports; the table itself holds 450 open ones.
    EXPECT_EQ(screen->openCount(), 375);
    EXPECT_EQ(screen->resolvedCount(), 125);
    EXPECT_EQ(screen->openLabel(), "Aperte (375)");
    EXPECT_EQ(screen->resolvedLabel(), "Risolte (125)");
    // The screen starts with the open group.
    EXPECT_EQ(idsShown(*screen), expected.mid(0, 375));

    // The tiles name company, role label and reporter; an unexpected role as stored.
    const auto metaOf = [&](const QString &id) {
        for (const QVariantMap &r : screen->reports()->rows()) {
            if (r.value("id") == id) {
                return r.value("meta").toString();
            }
        }
        return QString();
    };
    EXPECT_EQ(metaOf("r599"), "A · " + texts.bugAdminRoleOffice() + " · Mario");
    EXPECT_EQ(metaOf("r598"), "A · " + texts.bugAdminRoleTechnician() + " · Mario");
    EXPECT_EQ(metaOf("r597"), "A · " + texts.bugAdminRoleClient() + " · Mario");
    EXPECT_EQ(metaOf("r594"), "A · magazziniere · Mario");
    // r595 was not patched, so it has no reporter and a dash takes the name's place.
    EXPECT_EQ(metaOf("r595"), "SUPERADMIN · SuperAdmin · \u2014");

    screen->setShowResolved(true);
    EXPECT_EQ(idsShown(*screen), expected.mid(375));
    // A resolved report: no log size, no reading, the day it was resolved.
    const QVariantMap resolved = screen->reports()->rows().first();
    // Resolved reports were seeded without a log path, as they are after a real resolve.
    EXPECT_FALSE(resolved.value("hasLog").toBool());
    EXPECT_FALSE(resolved.value("canResolve").toBool());
    EXPECT_EQ(resolved.value("logLine").toString(), texts.bugAdminLogDeleted());
    // The newest resolved report is r596. It was made 596 minutes after 08:00 and resolved an hour
    // later, at 18:56 UTC; the screen shows the local day.
    EXPECT_EQ(resolved.value("resolvedOn").toString(), texts.bugAdminResolvedOn(viewDates(localizer).date(
                                                           kBase.addSecs(60 * 596 + 3600).toLocalTime())));
}

TEST_F(BugReportsAdminTest, TheLogAsSentIsShownCopiedAndSavedByteForByte)
{
    const QString id = sendFromOffice("Il rapporto non si salva più");
    const QJsonObject sent = row(id);
    // The stored bytes, fetched apart from the screen, are the reference for the text shown, the
    // size and the saved file.
    const QByteArray stored = awaitTask(
        CloudFiles::forBackend(operatorClient)->download("bug-reports", sent.value("log_path").toString()));

    auto screen = openScreen();
    ASSERT_EQ(screen->reports()->count(), 1);
    const QVariantMap tile = screen->reports()->rows().first();
    EXPECT_TRUE(tile.value("hasLog").toBool());
    EXPECT_EQ(tile.value("logLine").toString(),
              localizer.catalogue().bugAdminLogSize(DisplayFormat::bytes("it", stored.size())));

    int opened = 0;
    QObject::connect(screen.get(), &BugReportsAdminViewModel::logOpened, [&] { ++opened; });
    screen->viewLog(id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened == 1; }, 10000));
    EXPECT_EQ(screen->logReportId(), id);
    // Turning the text back into UTF-8 must give the very same bytes, so nothing was lost or
    // replaced in decoding.
    EXPECT_EQ(screen->logText().toUtf8(), stored);
    EXPECT_TRUE(screen->logText().startsWith("=== Segnalazione Vantoro ===\n"));
    EXPECT_TRUE(screen->logText().contains("riga del registro con accenti: perché più"));

    screen->copyLog();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), screen->logText());

    // Saved where the user chose: the UTF-8 bytes of the text shown; a
    // cancelled dialog says nothing; a file that cannot be written says why.
    QTemporaryDir folder;
    FakeFilePicker picker;
    // Used up in order by the three saves below: a folder to save in, a cancelled dialog, and a
    // failure with its reason.
    picker.saveAnswers = {folder.path(), FakeFilePicker::Cancel{}, FakeFilePicker::Fail{"disco pieno"}};
    for (int i = 0; i < 3; ++i) {
        screen->saveLog();
        // Each save waits for its own request, so the answers can't be mixed up between rounds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return picker.saveRequests.size() == i + 1; }, 5000));
        // The request is recorded before its outcome has been dealt with; the pause lets the file
        // be written and the snack bar appear.
        QTest::qWait(50);
    }
    // Made of the company and the first eight characters of the id: 0b5e1c2d-... gives
    // segnalazione-A-0b5e1c2d.log.
    const QString fileName = "segnalazione-A-" + id.left(8) + ".log";
    EXPECT_EQ(picker.saveRequests.first().fileName, fileName);
    QFile saved(folder.filePath(fileName));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), stored);
    const AppLocalizations &texts = localizer.catalogue();
    // Three messages for four steps: copied, saved, nothing for the cancelled dialog, then the
    // failure.
    EXPECT_EQ(snackBars.texts, (QStringList{texts.bugAdminLogCopied(), texts.bugAdminLogSaved(),
                                            texts.commonErrorWithDetail("disco pieno")}));
}

TEST_F(BugReportsAdminTest, ResolvingDeletesTheLogKeepsTheNoteAndMovesTheReportToTheResolvedGroup)
{
    const QString older = sendFromOffice("Prima segnalazione");
    const QString newer = sendFromOffice("Seconda segnalazione");
    // A minute apart, so that newer is certain to stand first.
    setCreatedAt(older, kBase);
    setCreatedAt(newer, kBase.addSecs(60));
    // Noted now, because resolving empties log_path in the row.
    const QString newerLog = row(newer).value("log_path").toString();

    auto screen = openScreen();
    EXPECT_EQ(idsShown(*screen), (QStringList{newer, older}));
    act(*screen, [&] { screen->resolve(newer); });

    EXPECT_FALSE(objectExists(newerLog));
    const QJsonObject resolved = row(newer);
    EXPECT_EQ(resolved.value("status").toString(), "resolved");
    // Path and size go together with the file, so the row never points to a deleted log.
    EXPECT_TRUE(resolved.value("log_path").isNull());
    EXPECT_TRUE(resolved.value("log_bytes").isNull());
    EXPECT_EQ(resolved.value("note").toString(), "Seconda segnalazione");
    const QDateTime resolvedAt = QDateTime::fromString(resolved.value("resolved_at").toString(), Qt::ISODate);
    // The time is the moment of resolving, with two minutes of slack for the run and for clocks
    // that differ.
    EXPECT_LT(qAbs(resolvedAt.secsTo(QDateTime::currentDateTimeUtc())), 120);

    // The screen still shows the open group, from which the resolved report has gone.
    EXPECT_EQ(idsShown(*screen), QStringList{older});
    EXPECT_EQ(screen->openLabel(), "Aperte (1)");
    EXPECT_EQ(screen->resolvedLabel(), "Risolte (1)");
    screen->setShowResolved(true);
    ASSERT_EQ(idsShown(*screen), QStringList{newer});
    EXPECT_FALSE(screen->reports()->rows().first().value("resolvedOn").toString().isEmpty());

    // Deleting takes the row and its log.
    const QString olderLog = row(older).value("log_path").toString();
    act(*screen, [&] { screen->deleteReport(older); });
    EXPECT_TRUE(row(older).isEmpty());
    EXPECT_FALSE(objectExists(olderLog));
    EXPECT_EQ(screen->openCount(), 0);
    // Success shows no snack bar; the changed list is the answer.
    EXPECT_TRUE(snackBars.texts.isEmpty()) << snackBars.texts.join("\n").toStdString();
}

TEST_F(BugReportsAdminTest, WithTheStandInUnreachableNothingChanges)
{
    const QString id = sendFromOffice("Si blocca");
    const QString logPath = row(id).value("log_path").toString();
    auto screen = openScreen();
    // The list as first loaded, for comparison after each failed action.
    const QList<BugReport> before = screen->list();
    const AppLocalizations &texts = localizer.catalogue();

    // The row case has to come last: by then its file is deleted, and the file cases check that
    // the file still exists.
    const struct {
        const char *name;
        const char *path;
        std::function<void()> action;
    } cases[] = {
        {"resolve, file function", "/functions/v1/vantoro-files", [&] { screen->resolve(id); }},
        {"delete, file function", "/functions/v1/vantoro-files", [&] { screen->deleteReport(id); }},
        {"resolve, row", "/rest/v1/bug_reports", [&] { screen->resolve(id); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        snackBars.texts.clear();
        // When the row step fails the file is already gone; the row stays
        // open with its path, and a later resolve finds the file gone.
        api().injectFault(QJsonObject{{"path", c.path}, {"drop", true}, {"count", 5}});
        act(*screen, c.action);
        // Fewer than five drops may have been used. The rest must go, or the reads below would run
        // into them.
        ASSERT_EQ(operatorApi().send("DELETE", "/__control/faults", {}, {}, false).status, 204);
        EXPECT_EQ(snackBars.texts, QStringList{texts.bugAdminActionFailed()});
        // The action failed, yet the list shown is the same as before, with the report still open.
        EXPECT_EQ(screen->list(), before);
        EXPECT_EQ(row(id).value("status").toString(), "open");
        EXPECT_EQ(row(id).value("log_path").toString(), logPath);
        // Left out for the row case, where the file went before the row could be changed.
        if (std::string(c.path) == "/functions/v1/vantoro-files") {
            EXPECT_TRUE(objectExists(logPath));
        }
    }

    // Reading a log and the list itself.
    snackBars.texts.clear();
    api().injectFault(QJsonObject{{"path", "/functions/v1/vantoro-files"}, {"drop", true}, {"count", 5}});
    screen->viewLog(id);
    // A failed reading opens no log, so the snack bar is the sign to wait for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !snackBars.texts.isEmpty(); }, 10000));
    EXPECT_EQ(snackBars.texts, QStringList{texts.bugAdminActionFailed()});
    api().injectFault(QJsonObject{{"path", "/rest/v1/bug_reports"}, {"drop", true}, {"count", 5}});
    act(*screen, [&] { screen->reload(); });
    // A list that can't be loaded puts the screen itself into the failed state, unlike a failed
    // action, which leaves the list on display.
    EXPECT_EQ(screen->state(), "failed");
}

TEST_F(BugReportsAdminTest, AReportWhoseLogIsAlreadyGoneResolvesAndDeletes)
{
    const QString toResolve = sendFromOffice("Da risolvere");
    const QString toDelete = sendFromOffice("Da eliminare");
    for (const QString &id : {toResolve, toDelete}) {
        const QString path = row(id).value("log_path").toString();
        // Stands for an earlier attempt that removed the file but never got to the row.
        awaitTask(CloudFiles::forBackend(operatorClient)->deleteObject("bug-reports", path));
        ASSERT_FALSE(objectExists(path));
    }
    auto screen = openScreen();
    // The hosted store answers a deletion of a missing object with not_found.
    const QJsonObject notFound{{"path", "/functions/v1/vantoro-files"},
                               {"status", 404},
                               {"body", QJsonObject{{"error", "not_found"}}}};
    api().injectFault(notFound);
    act(*screen, [&] { screen->resolve(toResolve); });
    // The missing file counts as already deleted, so the action goes on to the row.
    EXPECT_EQ(row(toResolve).value("status").toString(), "resolved");
    api().injectFault(notFound);
    act(*screen, [&] { screen->deleteReport(toDelete); });
    EXPECT_TRUE(row(toDelete).isEmpty());
    // Neither action may report a failure to the operator, since both reached their goal.
    EXPECT_TRUE(snackBars.texts.isEmpty()) << snackBars.texts.join("\n").toStdString();

    // Any other refusal of the deletion still stops the action.
    const QString refused = sendFromOffice("Rifiutata");
    // The report was sent after the screen had loaded, so the list has to be fetched again before
    // it can be resolved.
    act(*screen, [&] { screen->reload(); });
    api().injectFault(QJsonObject{{"path", "/functions/v1/vantoro-files"},
                                  {"status", 403},
                                  {"body", QJsonObject{{"error", "forbidden"}}}});
    act(*screen, [&] { screen->resolve(refused); });
    // With a 403 the file may still be there, so the row must stay open.
    EXPECT_EQ(row(refused).value("status").toString(), "open");
    EXPECT_EQ(snackBars.texts, QStringList{localizer.catalogue().bugAdminActionFailed()});
}

TEST_F(BugReportsAdminTest, ARowThatCannotBeReadIsLeftOutAndLogged)
{
    // Two good rows around two bad ones: the second lacks created_at, the third has a number as
    // its id.
    const QJsonArray answer{
        QJsonObject{{"id", "buona-1"}, {"created_at", "2026-03-02T08:00:00+00:00"}, {"note", "a"}},
        QJsonObject{{"id", "senza-data"}, {"note", "b"}},
        QJsonObject{{"id", 7}, {"created_at", "2026-03-02T07:00:00+00:00"}},
        QJsonObject{{"id", "buona-2"}, {"created_at", "2026-03-01T08:00:00+00:00"}, {"status", "resolved"}},
    };
    // Replaces the answer to the list request, and has to be in place before the screen is opened,
    // because that starts the load.
    api().injectFault(
        QJsonObject{{"path", "/rest/v1/bug_reports"}, {"method", "GET"}, {"status", 200}, {"body", answer}});
    auto screen = openScreen();
    // A bad row doesn't fail the load; the rest of the list is still shown.
    ASSERT_EQ(screen->state(), "loaded");
    QStringList ids;
    for (const BugReport &r : screen->list()) {
        ids << r.id;
    }
    EXPECT_EQ(ids, (QStringList{"buona-1", "buona-2"}));
    // One log line for each of the two rows left out.
    EXPECT_EQ(log.lines().filter("[segnalazione] riga ").size(), 2) << log.lines().join("\n").toStdString();
    // The row with a readable id is named in its line, so it can be found in the table.
    EXPECT_EQ(log.lines().filter("senza-data").size(), 1);
}

} // namespace
