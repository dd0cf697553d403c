// Problem reports against the backend stand-in: a report from each role
// (its row, its log file with the header before the oldest log line, the
// byte count, the note masked in the header only), a device without a
// backend account that sends nothing, and a failed upload, in the dialog
// too, which keeps the note for another attempt.
#include "features/bug_reports/data/bug_report_service.h"
#include "features/bug_reports/presentation/providers/bug_report_service_provider.h"
#include "features/bug_reports/presentation/report_bug_card/report_bug_card.h"

#include "core/cloud/backend_client.h"
#include "core/cloud/backend_client_setup.h"
#include "core/cloud/cloud_files.h"
#include "core/diagnostics/debug_log.h"
#include "core/diagnostics/platform_description.h"
#include "core/session/session_providers.h"
#include "l10n/generated/app_localizations.h"

#include "devbackend/devbackend_fixture.h"
#include "support/app_sessions.h"
#include "support/await_task.h"
#include "support/backend_sign_in.h"
#include "support/fake_credential_store.h"
#include "support/snack_bar_recorder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace devbackend_testing;

namespace {

class BugReportServiceTest : public DevBackendTest {
protected:
    void prepare() override
    {
        // Seeding asserts inside its own function, so this wrapper is what makes prepare() stop
        // when it fails.
        ASSERT_NO_FATAL_FAILURE(seedCompany("A", 100));
        ASSERT_TRUE(logDir.isValid());
        ASSERT_TRUE(log.init(logDir.path()));
        // The older file of the log, then the current one.
        QFile older(log.previousFilePath());
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        // The fixed date is older than the stamp of the line added below, and the accented letter
        // takes two bytes in UTF-8, which the byte count relies on.
        older.write("2026-03-01 08:00:00.000 [avvio] la riga più vecchia\n");
        // Closed at once, so that the line is on disk before the service reads the log.
        older.close();
        log.add("app", "una riga recente");
        awaitTask(initializeBackendClient(container, QUrl(QString::fromStdString(api().env().url)),
                                          QString::fromStdString(api().env().publishableKey), store));
        client = container.read(supabaseClientProvider).value();
        client->setRequestTimeout(std::chrono::seconds(5));
        // A second client with its own credential store, so that signing client in as one role
        // after another leaves the operator's session alone.
        operatorClient = std::make_shared<BackendClient>(QUrl(QString::fromStdString(api().env().url)),
                                                         QString::fromStdString(api().env().publishableKey),
                                                         operatorStore);
        // The operator belongs to no company, hence no company code.
        signIn(*operatorClient, api().env().operatorEmail, api().env().operatorPassword, std::nullopt);
    }

    void signIn(BackendClient &backend, const std::string &email, const std::string &password,
                const std::optional<std::string> &companyCode)
    {
        signInBackend(api(), backend, email, password, companyCode);
    }

    QJsonArray reportRows()
    {
        const HttpResult result = operatorApi().get("/rest/v1/bug_reports?select=*&order=created_at.asc");
        EXPECT_EQ(result.status, 200) << result.body;
        return result.array();
    }

    QTemporaryDir logDir;
    DebugLog log;
    FakeCredentialStore store;
    FakeCredentialStore operatorStore;
    ProviderContainer container;
    std::shared_ptr<BackendClient> client;
    std::shared_ptr<BackendClient> operatorClient;
};

TEST_F(BugReportServiceTest, AReportFromEachRoleIsARowAndALogFileThatOpensWithItsHeader)
{
    // The last case signs in without a company, yet its row and its log path carry the code
    // SUPERADMIN, taken from the session.
    const struct {
        AppRole role;
        std::string email;
        std::string password;
        std::optional<std::string> company;
        QString companyCode;
        QString rowRole;
    } cases[] = {
        {AppRole::office, officeEmail("A"), "office-pass-A", "A", "A", "office"},
        {AppRole::technician, technicianEmail("A"), "technician-pass-A", "A", "A", "technician"},
        {AppRole::client, clientEmail("A"), "client-pass-A", "A", "A", "client"},
        {AppRole::superAdmin, api().env().operatorEmail, api().env().operatorPassword, std::nullopt,
         "SUPERADMIN", "superadmin"},
    };
    // One note serves three checks: the outer blanks must go, the accents must survive, and the
    // address must stay whole in the row but be masked in the log.
    const QString note = QStringLiteral("  Perché è così lento? Scrivete a mario.rossi@example.com  ");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rowRole.toStdString());
        signIn(*client, c.email, c.password, c.company);
        const AppSession session = sessionOf(c.role, c.companyCode, "Chi scrive");
        BugReportService service(client, log);
        // Fatal, because without a sent report the last row would belong to the previous role.
        ASSERT_EQ(awaitTask(service.send(note, session)), BugReportSendResult::sent);

        const QJsonObject row = reportRows().last().toObject();
        const QString id = row.value("id").toString();
        const QString path = c.companyCode + "/bug-reports/" + id + ".log";
        EXPECT_EQ(row.value("company_code").toString(), c.companyCode);
        EXPECT_EQ(row.value("role").toString(), c.rowRole);
        EXPECT_EQ(row.value("reporter").toString(), "Chi scrive");
        // The version is written out here and again in the log header below, in a different form,
        // so both have to follow a change of the program's version.
        EXPECT_EQ(row.value("app_version").toString(), "1.1.4 (8)");
        EXPECT_EQ(row.value("platform").toString(), platformDescription());
        // The note as typed, trimmed, the address whole.
        EXPECT_EQ(row.value("note").toString(), note.trimmed());
        EXPECT_EQ(row.value("log_path").toString(), path);
        EXPECT_EQ(row.value("status").toString(), "open");

        // The path just worked out is used for the download, so this also proves that the file
        // lies where the row says.
        const QByteArray bytes =
            awaitTask(CloudFiles::forBackend(operatorClient)->download("bug-reports", path));
        const QString text = QString::fromUtf8(bytes);
        // The UTF-8 bytes of header and log together: the accents count twice.
        EXPECT_EQ(row.value("log_bytes").toInteger(), bytes.size());
        // QString counts UTF-16 units: "più" is 3 units but 4 bytes.
        EXPECT_GT(bytes.size(), text.size());
        const QStringList lines = text.split('\n');
        ASSERT_GE(lines.size(), 9);
        EXPECT_EQ(lines[0], "=== Segnalazione Vantoro ===");
        EXPECT_EQ(lines[1], "Versione: 1.1.4 (build 8)");
        EXPECT_EQ(lines[2], "Dispositivo: " + platformDescription());
        EXPECT_EQ(lines[3], QStringLiteral("Ruolo: %1 · Ditta: %2").arg(appRoleName(c.role), c.companyCode));
        // What follows the label must parse as an ISO date; the moment itself changes with each
        // run and isn't compared.
        EXPECT_TRUE(QDateTime::fromString(lines[4].mid(QStringLiteral("Inviata: ").size()), Qt::ISODateWithMs)
                        .isValid())
            << lines[4].toStdString();
        // The mask keeps the first letter and the domain: mario.rossi becomes m***.
        EXPECT_EQ(lines[5], "Nota: Perché è così lento? Scrivete a m***@example.com");
        EXPECT_EQ(lines[6], "=== Registro tecnico (dal più vecchio al più recente) ===");
        // Directly after the seven header lines, so the older file comes before the current one.
        EXPECT_EQ(lines[7], "2026-03-01 08:00:00.000 [avvio] la riga più vecchia");
        EXPECT_TRUE(text.contains("[app] una riga recente"));
        // The id and the byte count together single out this report's entry among those of the
        // other roles.
        EXPECT_EQ(log.lines()
                      .filter(QStringLiteral("[segnalazione] inviata %1 (%2 byte)").arg(id).arg(bytes.size()))
                      .size(),
                  1);
    }
    EXPECT_EQ(reportRows().size(), 4);
}

TEST_F(BugReportServiceTest, WithoutABackendAccountNoRequestLeavesTheDevice)
{
    // Setting up and signing in the operator has already made requests. The list is emptied here,
    // so whatever it holds afterwards came from send().
    ASSERT_EQ(operatorApi().send("DELETE", "/__control/requests", {}, {}, false).status, 204);
    BugReportService service(client, log);
    // The session names an office, but client was never signed in: a session alone isn't enough to
    // send.
    const AppSession session = sessionOf(AppRole::office, "A", "Ufficio A");
    EXPECT_EQ(awaitTask(service.send("Si blocca", session)), BugReportSendResult::notConnected);
    EXPECT_TRUE(api().requestLog().isEmpty()) << compactJson(api().requestLog());
    EXPECT_TRUE(log.lines().filter("[segnalazione]").isEmpty());
}

TEST_F(BugReportServiceTest, AFailedUploadSendsNoRowAndTheDialogKeepsTheNote)
{
    signIn(*client, officeEmail("A"), "office-pass-A", "A");
    const AppSession session = sessionOf(AppRole::office, "A", "Ufficio A");
    // Without a count the fault is used up by the attempt that meets it, which is why no clearing
    // call follows.
    api().injectFault(QJsonObject{{"path", "/functions/v1/vantoro-files"}, {"status", 500}});
    BugReportService service(client, log);
    EXPECT_EQ(awaitTask(service.send("Si blocca", session)), BugReportSendResult::failed);
    EXPECT_EQ(log.lines().filter("[segnalazione] invio non riuscito: ").size(), 1);
    // The file goes up before the row is written, so a failed upload leaves no row that points to
    // a missing log.
    EXPECT_TRUE(reportRows().isEmpty());

    // The dialog, over the program's service: the error in place, the note
    // kept; the second attempt goes through and closes it.
    container.notifier(sessionProvider).setState(session);
    Localizer localizer;
    localizer.setLocale("it");
    SnackBarRecorder snackBars;
    ReportBugDialogViewModel dialog(container, localizer);
    int closed = 0;
    QObject::connect(&dialog, &ReportBugDialogViewModel::closeRequested, [&] { ++closed; });
    dialog.setNote("  Il rapporto non si salva  ");
    api().injectFault(QJsonObject{{"path", "/functions/v1/vantoro-files"}, {"status", 503}});
    dialog.send();
    // send() returns while the work is still running; without this check the wait below could pass
    // before anything had begun.
    EXPECT_TRUE(dialog.sending());
    // Longer than the client's request timeout of five seconds, so a stalled request would still
    // end within the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.sending(); }, 8000));
    EXPECT_EQ(dialog.errorKey(), "bugReportFailed");
    EXPECT_EQ(dialog.errorText(), localizer.catalogue().bugReportFailed());
    // Kept exactly as typed, outer blanks included; trimming applies to what is sent.
    EXPECT_EQ(dialog.note(), "  Il rapporto non si salva  ");
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(reportRows().isEmpty());

    dialog.send();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.sending(); }, 8000));
    EXPECT_EQ(closed, 1);
    // The error of the first attempt is cleared by the successful one.
    EXPECT_EQ(dialog.errorKey(), "");
    EXPECT_EQ(snackBars.texts, QStringList{localizer.catalogue().bugReportSent()});
    // One row after three attempts: neither failed one left anything behind.
    ASSERT_EQ(reportRows().size(), 1);
    EXPECT_EQ(reportRows().first().toObject().value("note").toString(), "Il rapporto non si salva");
}

} // namespace
