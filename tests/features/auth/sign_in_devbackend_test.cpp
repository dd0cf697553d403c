// authenticate against the backend stand-in and local rows, as one table of
// cases: who signs in (or which refusal comes), and the calls each case made
// according to the stand-in's request log. The stand-in holds the company
// ACME of seedCompany (office, technician and client, each with the
// password "<role>-pass-ACME" stored as a hash).
#include "features/auth/data/sign_in_service.h"

#include "core/cloud/backend_client.h"
#include "core/cloud/cloud_files.h"
#include "core/cloud/cloud_sync_service.h"
#include "core/cloud/supabase_storage_service.h"
#include "core/database/app_database.h"
#include "core/utils/password_hash.h"
#include "features/auth/data/cloud_sync_after_sign_in.h"
#include "features/auth/domain/sign_in_exceptions.h"

#include "core/cloud/request_log_lines.h"
#include "core/database/database_test_support.h"
#include "devbackend/devbackend_fixture.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/fake_credential_store.h"
#include "support/scoped_env.h"

#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

using namespace devbackend_testing;

namespace {

const QString kAcme = QStringLiteral("ACME");
const QString kOffice = QStringLiteral("office@acme.example");
const QString kTechnician = QStringLiteral("tech@acme.example");
const QString kClient = QStringLiteral("client@acme.example");
const QString kOfficePass = QStringLiteral("office-pass-ACME");
const QString kTechnicianPass = QStringLiteral("technician-pass-ACME");
const QString kClientPass = QStringLiteral("client-pass-ACME");

enum class Network { online, offline, rateLimited, tablesUnreachable };

// Builds rows in the form a migrated password has, so that signing in with them has nothing to
// migrate.
QString hashOf(const QString &password)
{
    return QString::fromStdString(passwordHash(password.toStdString()));
}

QString describe(const AppSession &session)
{
    QString text = appRoleName(session.role) + ' ' + session.companyCode + ' ' + session.displayName + ' ' +
                   session.email.value_or(QStringLiteral("-"));
    // Left out when the id is absent, so a session carrying an id it should not have no longer
    // matches its expected line.
    if (session.technicianId) {
        text +=
            QStringLiteral(" t%1 %2").arg(*session.technicianId).arg(session.technicianName.value_or("-"));
    }
    if (session.clientId) {
        text += QStringLiteral(" c%1").arg(*session.clientId);
    }
    return text;
}

// The request log in short: "provision <status>", "sign-in <status>",
// "rpc <name> <status>", "push <table> <status>", "delete <table> <status>",
// "files <status>", "<method> object <status>", and one "pull <n>" for a run
// of table reads ("dropped" for a connection the stand-in cut).
QStringList calls(DevBackendClient &api)
{
    QStringList shortLines;
    int reads = 0;
    bool readsDropped = false;
    // Writes the open run of reads as one entry and starts counting anew. Three table reads
    // followed by a token request give "pull 3", "sign-in 200"; with no read open it adds nothing.
    const auto endReads = [&] {
        if (reads > 0) {
            // How often the client retries a cut connection is its own
            // business: a run with cut reads is "pull dropped".
            shortLines << (readsDropped ? QStringLiteral("pull dropped")
                                        : QStringLiteral("pull %1").arg(reads));
            reads = 0;
            readsDropped = false;
        }
    };
    for (const QString &line : request_log_lines::take(api)) {
        // A log line is method, path and outcome, separated by single blanks; the outcome is a
        // status or "dropped".
        const QStringList parts = line.split(' ');
        const QString &method = parts[0];
        const QString &path = parts[1];
        const QString &outcome = parts[2];
        // Tested first, so a GET below /rest/v1/ counts as a read whatever comes after that
        // prefix.
        if (method == QStringLiteral("GET") && path.startsWith(QStringLiteral("/rest/v1/"))) {
            ++reads;
            // One cut read marks the whole run, and its number is then not reported.
            readsDropped = readsDropped || outcome == QStringLiteral("dropped");
            continue;
        }
        // Any other request closes the run, and this has to come before its own line is added, or
        // the pull would appear after the call that followed it.
        endReads();
        if (path == QStringLiteral("/functions/v1/provision-user")) {
            shortLines << QStringLiteral("provision ") + outcome;
        } else if (path == QStringLiteral("/auth/v1/token")) {
            shortLines << QStringLiteral("sign-in ") + outcome;
        } else if (path.startsWith(QStringLiteral("/rest/v1/rpc/"))) {
            // This branch has to stay above the POST one: rpc paths also begin with /rest/v1/, so
            // a posted call would otherwise read "push rpc/<name>". The 13 is the length of
            // "/rest/v1/rpc/".
            shortLines << QStringLiteral("rpc ") + path.mid(13) + ' ' + outcome;
        } else if (method == QStringLiteral("POST") && path.startsWith(QStringLiteral("/rest/v1/"))) {
            // The 9 is the length of "/rest/v1/", which leaves the table's name.
            shortLines << QStringLiteral("push ") + path.mid(9) + ' ' + outcome;
        } else if (method == QStringLiteral("PATCH") && path.startsWith(QStringLiteral("/rest/v1/"))) {
            // A PATCH is written "change <table> <status>", which keeps an update of an existing
            // row apart from a push of the whole row.
            shortLines << QStringLiteral("change ") + path.mid(9) + ' ' + outcome;
        } else if (method == QStringLiteral("DELETE") && path.startsWith(QStringLiteral("/rest/v1/"))) {
            shortLines << QStringLiteral("delete ") + path.mid(9) + ' ' + outcome;
        } else if (path == QStringLiteral("/functions/v1/vantoro-files")) {
            shortLines << QStringLiteral("files ") + outcome;
        } else if (path.startsWith(QStringLiteral("/storage/v1/object/"))) {
            // Keeps the method but drops the object's path, so a case compares that a file was
            // sent, not its name.
            shortLines << method + QStringLiteral(" object ") + outcome;
        } else {
            // A request of no known kind stays in full, so an unexpected call makes the comparison
            // fail instead of disappearing.
            shortLines << line;
        }
    }
    // A log that ends with reads has no later request to close the run; without this the final
    // "pull 26" of a case would be lost.
    endReads();
    return shortLines;
}

// The device and its network as the cases see them. The helpers and members below are public
// because the case tables hold functions that take a SignInTest reference, and a test derived from
// this class cannot reach protected members through a reference to its base.
class SignInTest : public DevBackendTest {
protected:
    void prepare() override
    {
        env.set("VANTORO_OPERATOR_EMAIL", QByteArray::fromStdString(api().env().operatorEmail));
        operatorEmail = QString::fromStdString(api().env().operatorEmail);
        operatorPassword = QString::fromStdString(api().env().operatorPassword);
    }
    void TearDown() override { closeDevice(); }

public:
    // A fresh stand-in with ACME seeded, and a new device (database, client,
    // sync service) with nothing of ACME on it.
    void startOver()
    {
        // Closed before anything is replaced: the old database file lies in the directory that is
        // deleted further down.
        closeDevice();
        api().reset();
        ASSERT_FALSE(operatorApi().signInOperator().empty());
        // With 1000 as the base the technician has id 1001, the same as in localTechnician, so a
        // pull updates the local row instead of adding a second one.
        seedCompany("ACME", 1000);
        // Replacing the directory deletes the previous one with its database and queued files.
        dir.emplace();
        ASSERT_TRUE(dir->isValid());
        database = std::make_shared<AppDatabase>(dir->filePath(QStringLiteral("vantoro.sqlite")));
        client = std::make_shared<BackendClient>(QUrl(QString::fromStdString(api().env().url)),
                                                 QString::fromStdString(api().env().publishableKey), store);
        client->setRequestTimeout(std::chrono::seconds(5));
        cloud = CloudSyncService::create(client, database);
        // Comes last, because the operator's sign-in and the seeding above also leave requests in
        // the log.
        request_log_lines::clear(api());
    }
    void closeDevice()
    {
        // The sync service goes first, since it was built on the client and the database, and the
        // database is closed only after both are let go.
        cloud.reset();
        client.reset();
        // Null before the first startOver and after an earlier close, so closing twice does no
        // harm.
        if (database) {
            database->close();
        }
        database.reset();
    }

    // Local rows, as earlier sign-ins and pulls left them.
    void localCompany(const QString &adminPassword,
                      const QString &adminEmail = QStringLiteral(" Office@acme.example "))
    {
        // The administrator has no row of their own: e-mail and password are stored with the
        // company. The default e-mail has blanks and a capital, so kOffice matches only if the
        // stored side is normalised like the typed one.
        awaitTask(database->insert(CompanyLicensesCompanion::insert(
            kAcme, QStringLiteral("Company ACME"), QDateTime::currentDateTimeUtc(),
            {.id = 1000,
             .adminEmail = std::optional(adminEmail),
             .adminPassword = std::optional(adminPassword)})));
    }
    void localTechnician(const QString &password, bool active = true, const QString &email = kTechnician)
    {
        // The password is stored exactly as given, so a case decides whether the row holds a hash
        // or legacy plain text.
        awaitTask(database->insert(TechniciansCompanion::insert(QStringLiteral("Tecnico ACME"),
                                                                QStringLiteral("T1"),
                                                                {.id = 1001,
                                                                 .companyCode = kAcme,
                                                                 .loginEmail = std::optional(email),
                                                                 .loginPassword = std::optional(password),
                                                                 .isActive = active})));
    }
    void localClient(const QString &password)
    {
        awaitTask(database->insert(ClientsCompanion::insert(QStringLiteral("Cliente ACME"),
                                                            {.id = 1002,
                                                             .companyCode = kAcme,
                                                             .loginEmail = std::optional(kClient),
                                                             .loginPassword = std::optional(password)})));
    }
    void localOperatorHash(const QString &hash)
    {
        SuperAdminSettingsCompanion change;
        change.passwordHash = hash;
        // An update adds no row, so this relies on a new database already holding the SUPERADMIN
        // row; the table's first case signs in offline through it.
        awaitTask(database->update(change,
                                   database->superAdminSettings().slug.equals(QStringLiteral("SUPERADMIN"))));
    }

    void queueDeletionAndUpload()
    {
        awaitTask(
            database->insert(PendingDeletionsCompanion::insert(kAcme, QStringLiteral("interventions"), 77)));
        // The queued upload only names a path, so the file has to exist with some content until
        // the sync sends it.
        const QString file = dir->filePath(QStringLiteral("42_technician.png"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("png bytes");
        // Closed before the upload is queued, so the bytes are on disk for whoever reads the file.
        out.close();
        awaitTask(database->insert(PendingUploadsCompanion::insert(
            kAcme, QStringLiteral("signatures"), QStringLiteral("ACME/signatures/42_technician.png"), file,
            QStringLiteral("image/png"))));
    }

    void goOffline()
    {
        for (const char *path : {"/rest/v1/*", "/functions/v1/*", "/auth/v1/*"}) {
            api().injectFault(QJsonObject{{"path", path}, {"drop", true}, {"count", 1000}});
        }
    }
    void dropTableRequests()
    {
        // The functions and the backend sign-in still answer, so a password can be verified while
        // the pull that should bring its row fails.
        api().injectFault(QJsonObject{{"path", "/rest/v1/*"}, {"drop", true}, {"count", 1000}});
    }
    void rateLimit()
    {
        // Only the next call gets the 429; one after it would be answered normally.
        api().injectFault(
            QJsonObject{{"path", "/functions/v1/provision-user"}, {"status", 429}, {"count", 1}});
    }

    // The session's description, or the refusal's type.
    QString signIn(std::optional<QString> companyCode, const QString &email, const QString &password)
    {
        // Only the sign-in refusals become text. Any other exception leaves this function and
        // fails the test, so a broken request cannot pass for a refusal.
        try {
            return describe(
                awaitTask(authenticate(database, cloud, std::move(companyCode), email, password)));
        } catch (const SignInException &refusal) {
            return QString::fromUtf8(refusal.what());
        }
    }

    std::optional<Technician> technicianRow()
    {
        // Looks for the fixed id 1001, written by localTechnician and by a pull alike; empty when
        // the device has no such row.
        const auto t = database->technicians();
        return awaitTask(database->select(t).where(t.id.equals(1001)).getSingleOrNull());
    }
    QList<PendingPush> queuedPushes() { return awaitTask(database->select(database->pendingPushes()).get()); }

    ScopedEnv env;
    FakeClock clock{QDateTime::currentDateTime()};
    // Declared above the client that is built with it, so it is destroyed later.
    FakeCredentialStore store;
    QString operatorEmail;
    QString operatorPassword;
    std::optional<QTemporaryDir> dir;
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<BackendClient> client;
    std::shared_ptr<CloudSyncService> cloud;
};

TEST_F(SignInTest, WhoSignsInAndWhatItAsksTheBackend)
{
    // One sign-in with everything around it: what the device holds, how the network behaves, what
    // is typed, and the session or refusal and the requests that must follow.
    struct Case {
        const char *name;
        // Runs on the new device before any fault is injected.
        std::function<void(SignInTest &)> device;
        Network network;
        // No value and a blank text are different inputs here, and both are refused for a company
        // account without a request.
        std::optional<QString> companyCode;
        // A function and not a text, because the operator's e-mail and password are members of the
        // running fixture.
        std::function<QString(SignInTest &)> email;
        std::function<QString(SignInTest &)> password;
        QString outcome;
        QStringList calls;
    };
    // Captures the text by value, since the returned function is called long after the argument is
    // gone.
    const auto typed = [](const QString &text) { return [text](SignInTest &) { return text; }; };
    const auto nothing = [](SignInTest &) {};
    // The three rows hold hashes, so a match offline leaves nothing to migrate and nothing to
    // push; such cases expect no calls at all.
    const auto companyOnDevice = [](SignInTest &t) {
        t.localCompany(hashOf(kOfficePass));
        t.localTechnician(hashOf(kTechnicianPass));
        t.localClient(hashOf(kClientPass));
    };
    const QString office = QStringLiteral("office ACME Company ACME office@acme.example");
    const QString technician =
        QStringLiteral("technician ACME Tecnico ACME tech@acme.example t1001 Tecnico ACME");
    const QString clientSession = QStringLiteral("client ACME Cliente ACME client@acme.example c1002");
    const QString invalid = QStringLiteral("InvalidCredentialsException");
    const QString unavailable = QStringLiteral("CloudVerificationUnavailableException");
    const QString tooMany = QStringLiteral("TooManyLoginAttemptsException");
    const auto operatorEmailTyped = [](SignInTest &t) {
        return QStringLiteral("  ") + t.operatorEmail.toUpper();
    };
    const auto operatorPasswordTyped = [](SignInTest &t) { return t.operatorPassword; };

    // clang-format off
    const Case cases[] = {
        {"operator with the master hash on the device; the company code is ignored",
         [](SignInTest &t) { t.localOperatorHash(hashOf(t.operatorPassword)); },
         Network::offline, QStringLiteral("ACME"), operatorEmailTyped, operatorPasswordTyped,
         "superAdmin", {}},
        {"operator on a fresh device: the placeholder needs the backend, then the hash is stored and pushed",
         nothing, Network::online, std::nullopt, operatorEmailTyped, operatorPasswordTyped,
         "superAdmin", {"provision 200", "sign-in 200", "pull 1", "push super_admin_settings 201"}},
        {"operator typing \"unset\" offline: the placeholder never matches",
         nothing, Network::offline, std::nullopt, operatorEmailTyped, typed("unset"),
         unavailable, {"provision dropped"}},
        {"office on the device, offline",
         companyOnDevice, Network::offline, QStringLiteral("ACME"), typed(kOffice), typed(kOfficePass),
         office, {}},
        {"technician on the device, company code in lower case, e-mail with capitals and blanks",
         companyOnDevice, Network::offline, QStringLiteral(" acme "), typed(QStringLiteral("  Tech@ACME.example ")),
         typed(kTechnicianPass),
         technician, {}},
        {"client on the device",
         companyOnDevice, Network::offline, QStringLiteral("ACME"), typed(kClient), typed(kClientPass),
         clientSession, {}},
        {"wrong password, account on the device: the backend rejects it",
         companyOnDevice, Network::online, QStringLiteral("ACME"), typed(kTechnician), typed("wrong"),
         invalid, {"provision 401"}},
        {"wrong password, account on the device, backend unreachable",
         companyOnDevice, Network::offline, QStringLiteral("ACME"), typed(kTechnician), typed("wrong"),
         invalid, {"provision dropped"}},
        {"inactive technician, offline: on the device, so invalid credentials",
         [](SignInTest &t) { t.localTechnician(hashOf(kTechnicianPass), false); },
         Network::offline, QStringLiteral("ACME"), typed(kTechnician), typed(kTechnicianPass),
         invalid, {"provision dropped"}},
        {"empty company code",
         companyOnDevice, Network::online, QStringLiteral("  "), typed(kTechnician), typed(kTechnicianPass),
         invalid, {}},
        {"no company code",
         companyOnDevice, Network::online, std::nullopt, typed(kTechnician), typed(kTechnicianPass),
         invalid, {}},
        {"account not on the device, backend unreachable",
         nothing, Network::offline, QStringLiteral("ACME"), typed(kTechnician), typed(kTechnicianPass),
         unavailable, {"provision dropped"}},
        {"rate limited, also for an account on the device",
         companyOnDevice, Network::rateLimited, QStringLiteral("ACME"), typed(kTechnician), typed("wrong"),
         tooMany, {"provision 429"}},
        {"rejected by the backend, account not on the device",
         nothing, Network::online, QStringLiteral("ACME"), typed(kTechnician), typed("wrong"),
         invalid, {"provision 401"}},
        {"not yet on the device: verified, pulled, then signed in from the pulled row",
         nothing, Network::online, QStringLiteral("ACME"), typed(kTechnician), typed(kTechnicianPass),
         technician, {"provision 200", "sign-in 200", "pull 26"}},
        {"a company just registered: its administrator after the pull",
         nothing, Network::online, QStringLiteral("ACME"), typed(kOffice), typed(kOfficePass),
         office, {"provision 200", "sign-in 200", "pull 26"}},
        {"stale hash on the device: the pull brings the cloud's hash",
         [](SignInTest &t) { t.localTechnician(hashOf(QStringLiteral("old-pass"))); },
         Network::online, QStringLiteral("ACME"), typed(kTechnician), typed(kTechnicianPass),
         technician, {"provision 200", "sign-in 200", "pull 26"}},
        {"verified, but the pull brings no row",
         nothing, Network::tablesUnreachable, QStringLiteral("ACME"), typed(kTechnician), typed(kTechnicianPass),
         invalid, {"provision 200", "sign-in 200", "pull dropped"}},
        {"legacy plain text equal to the typed password: signs in, migrated, the hash pushed (before the backend "
         "sign-in the change finds no row it may write and the whole row is refused, so it waits in the queue)",
         [](SignInTest &t) { t.localTechnician(kTechnicianPass); },
         Network::online, QStringLiteral("ACME"), typed(kTechnician), typed(kTechnicianPass),
         technician, {"change technicians 200", "push technicians 401"}},
        {"legacy plain text in another case, offline",
         [](SignInTest &t) { t.localTechnician(QStringLiteral("Technician-Pass-ACME")); },
         Network::offline, QStringLiteral("ACME"), typed(kTechnician), typed(kTechnicianPass),
         invalid, {"provision dropped"}},
        {"administrator's e-mail is also a technician's login: the company row's password",
         [](SignInTest &t) {
             // The company row and the technician row now share one e-mail but not a password, so
             // the password decides the role: "office-pw" gives the office session.
             t.localCompany(hashOf(QStringLiteral("office-pw")), kTechnician);
             t.localTechnician(hashOf(QStringLiteral("tech-pw")));
         },
         Network::offline, QStringLiteral("ACME"), typed(kTechnician), typed(QStringLiteral("office-pw")),
         QStringLiteral("office ACME Company ACME tech@acme.example"), {}},
        {"administrator's e-mail is also a technician's login: the technician's password",
         [](SignInTest &t) {
             // The same two rows with the technician's password: a mismatch on the company row
             // must not end the search, or this sign-in would be refused.
             t.localCompany(hashOf(QStringLiteral("office-pw")), kTechnician);
             t.localTechnician(hashOf(QStringLiteral("tech-pw")));
         },
         Network::offline, QStringLiteral("ACME"), typed(kTechnician), typed(QStringLiteral("tech-pw")),
         technician, {}},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        // The rows go in before the faults, so each case starts from a complete device whatever
        // its network does next.
        c.device(*this);
        switch (c.network) {
        case Network::online:
            break;
        case Network::offline:
            goOffline();
            break;
        case Network::rateLimited:
            rateLimit();
            break;
        case Network::tablesUnreachable:
            dropTableRequests();
            break;
        }
        const QString outcome = signIn(c.companyCode, c.email(*this), c.password(*this));
        // "superAdmin" is only a marker in the table: the full line contains the operator's
        // e-mail, which comes from the fixture.
        if (c.outcome == QStringLiteral("superAdmin")) {
            EXPECT_EQ(outcome, QStringLiteral("superAdmin SUPERADMIN Sviluppatore Master ") + operatorEmail);
        } else {
            EXPECT_EQ(outcome, c.outcome);
        }
        // Compared for refusals too: an empty list shows that the answer came from the device
        // alone, and "provision dropped" that the backend was asked and could not be reached.
        EXPECT_EQ(calls(api()), c.calls);
    }
}

// The migration has to survive a push that fails, whether it is refused or never arrives: the hash
// is stored locally and waits in the queue until a backend sign-in lets it through.
TEST_F(SignInTest, APlainTextPasswordBecomesAHashOnceAndOnlyTheHashIsQueued)
{
    for (const bool offline : {false, true}) {
        SCOPED_TRACE(offline ? "backend unreachable" : "backend refuses the push before the backend sign-in");
        startOver();
        localTechnician(kTechnicianPass);
        if (offline) {
            goOffline();
        }
        // Both passes sign in, since neither the refused push nor the cut connection may turn a
        // correct password away.
        EXPECT_TRUE(signIn(kAcme, kTechnician, kTechnicianPass).startsWith(QStringLiteral("technician")));

        const QString stored = technicianRow()->loginPassword.value_or(QString());
        EXPECT_TRUE(PasswordHash::looksHashed(stored));
        EXPECT_TRUE(PasswordHash::verify(kTechnicianPass, stored));
        const QList<PendingPush> queued = queuedPushes();
        ASSERT_EQ(queued.size(), 1);
        EXPECT_EQ(queued.first().targetTableName, QStringLiteral("technicians"));
        EXPECT_EQ(queued.first().recordId, 1001);
        // The queued hash is the stored one itself and not a second hash of the password, so the
        // device and the cloud end up with the same value.
        EXPECT_EQ(
            QJsonDocument::fromJson(queued.first().payloadJson.toUtf8()).object().value("login_password"),
            stored);
        // Searches the whole payload, so the plain text would be found under any other column as
        // well.
        EXPECT_FALSE(queued.first().payloadJson.contains(kTechnicianPass));

        // The next sign-in verifies the hash: nothing is migrated or pushed again.
        request_log_lines::clear(api());
        EXPECT_TRUE(signIn(kAcme, kTechnician, kTechnicianPass).startsWith(QStringLiteral("technician")));
        EXPECT_EQ(technicianRow()->loginPassword, stored);
        // Still the entry of the first sign-in: the stored hash now matches, so nothing is queued
        // beside it.
        EXPECT_EQ(queuedPushes().size(), 1);
        // A waiting push is not retried by a sign-in that the device can decide alone.
        EXPECT_EQ(calls(api()), QStringList());

        // Once the backend sign-in is established, the queued hash reaches the cloud.
        api().del("/__control/faults");
        // Called directly because signIn returns only a text, and the sync below needs the session
        // itself.
        AppSession session = awaitTask(authenticate(database, cloud, kAcme, kTechnician, kTechnicianPass));
        // This step signs in to the backend with the typed password, after which the queued push
        // is accepted. No storage is passed, as no files are involved.
        awaitTask(startCloudSyncAfterSignIn(cloud, database, kTechnician, kTechnicianPass, session, nullptr));
        EXPECT_TRUE(queuedPushes().isEmpty());
        const HttpResult cloudRow = operatorApi().get("/rest/v1/technicians?id=eq.1001");
        // Read back as the operator and compared with the hash from the first sign-in, so the
        // later ones have not replaced it.
        EXPECT_EQ(cloudRow.array().first().toObject().value("login_password").toString(), stored);
    }
}

TEST_F(SignInTest, AnEmptyCompanyCodeIsRefusedWithoutAnyQuery)
{
    startOver();
    // This row would match the typed e-mail and password, so the refusal can only come from the
    // missing company code.
    localTechnician(hashOf(kTechnicianPass));
    // Created after the rows are written, so their inserts are not among the recorded statements.
    StatementRecorder statements;
    EXPECT_EQ(signIn(QStringLiteral(" "), kTechnician, kTechnicianPass),
              QStringLiteral("InvalidCredentialsException"));
    EXPECT_TRUE(statements.statements().isEmpty());
    EXPECT_EQ(calls(api()), QStringList());
}

TEST_F(SignInTest, TheFirstSyncAfterSignInSendsDeletionsThenFilesThenPulls)
{
    // The session is given and not obtained by authenticate, so the expected calls are those of
    // the sync alone.
    struct Case {
        const char *name;
        bool asOperator;
        Network network;
        // Left empty for the operator, whose password is taken from the fixture.
        QString password;
        QStringList calls;
    };
    // The technician's deletion goes out before the pull: the other way round, the pull could
    // still read the row that was deleted on the device.
    const Case cases[] = {
        {"technician",
         false,
         Network::online,
         kTechnicianPass,
         {"provision 200", "sign-in 200", "delete interventions 204", "files 200", "PUT object 200",
          "files 200", "pull 26"}},
        {"operator", true, Network::online, QString(), {"provision 200", "sign-in 200", "pull 2"}},
        {"backend unreachable", false, Network::offline, kTechnicianPass, {"provision dropped"}},
        {"password refused by the backend",
         false,
         Network::online,
         QStringLiteral("changed-elsewhere"),
         {"provision 401"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        // A deletion and a file upload of the company wait in the queues
        // (the operator's case shows the companies sync alone).
        if (!c.asOperator) {
            queueDeletionAndUpload();
        }
        // Built after startOver, because it takes the new database, client and directory; one made
        // earlier would hold on to those of the previous case.
        const auto storage =
            std::make_shared<SupabaseStorageService>(database, CloudFiles::forBackend(client), dir->path());
        if (c.network == Network::offline) {
            goOffline();
        }
        // Role and company code are enough here: they tell the companies sync of the operator from
        // the sync of one company.
        AppSession session;
        session.role = c.asOperator ? AppRole::superAdmin : AppRole::technician;
        session.companyCode = c.asOperator ? QStringLiteral("SUPERADMIN") : kAcme;
        const QString email = c.asOperator ? operatorEmail : kTechnician;
        const QString password = c.asOperator ? operatorPassword : c.password;
        request_log_lines::clear(api());
        awaitTask(startCloudSyncAfterSignIn(cloud, database, email, password, session, storage));
        // When provision is cut or answers 401 the list ends there: neither the queued deletion
        // nor the file is sent without a backend sign-in.
        EXPECT_EQ(calls(api()), c.calls);
    }
}

} // namespace
