// The stand-in's seed command (devbackend-ctl.sh seed) against a running
// stand-in: it prints the sample company's accounts and keeps them in the
// state folder, stores the program's PBKDF2 hashes, leaves a stand-in that
// already holds the company alone, and the office, a technician and the
// portal client then sign in as the program does (its sign-in service on a
// new device) and find their rows after a full sync.
#include "core/cloud/backend_client.h"
#include "core/cloud/cloud_sync_service.h"
#include "core/database/app_database.h"
#include "core/utils/password_hash.h"
#include "features/auth/data/sign_in_service.h"

#include "devbackend/devbackend_fixture.h"
#include "support/await_task.h"
#include "support/fake_credential_store.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <map>

using namespace devbackend_testing;

namespace {

// The sign-in below passes this code in lower case and expects the session to carry it in this
// upper-case form. The SQL conditions spell out 'PROVA' themselves, so a new code has to be
// changed there too.
const QString kCompany = QStringLiteral("PROVA");

// An exit code of -1 stands for a run without a usable result: it timed out, did not start or did
// not exit normally.
struct SeedRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// The state folder of the stand-in this test was given.
QString stateDir()
{
    // The environment variable wins over the path compiled in. Only the folder of that file
    // matters here, because the accounts file is looked up beside it.
    const QString envFile = qEnvironmentVariable("VANTORO_DEVBACKEND_ENV_FILE",
                                                 QStringLiteral(VANTORO_DEVBACKEND_ENV_FILE_DEFAULT));
    return QFileInfo(envFile).absolutePath();
}

// Blocks until the script ends, so the accounts file can be read as soon as this returns.
SeedRun runSeed()
{
    QProcess process;
    process.start(QStringLiteral(VANTORO_DEVBACKEND_CTL),
                  {QStringLiteral("seed"), stateDir(), QStringLiteral("--bin"),
                   QStringLiteral(VANTORO_DEVBACKEND_SEED_BIN)});
    // waitForFinished() is also false when the script could not be started. The second wait lets
    // the killed process end before the QProcess is destroyed; the default SeedRun returned then
    // fails the caller's check for exit code 0.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    // exitCode() means nothing after a crash, so any end other than a normal exit is reported as
    // -1.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// A file that cannot be opened reads as empty, which makes readAccounts() return an empty map and
// the at() calls of the test throw.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Splits each line at its first equals sign, so a value may contain more of them: "A=b=c" gives A
// the value "b=c". Lines without a name or without an equals sign are skipped, and a repeated name
// keeps its last value.
std::map<QString, QString> readAccounts()
{
    std::map<QString, QString> values;
    for (const QByteArray &line : readFile(stateDir() + QStringLiteral("/accounts")).split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0) {
            values[QString::fromUtf8(line.left(equals))] = QString::fromUtf8(line.mid(equals + 1));
        }
    }
    return values;
}

// One installation of the program: a new database, backend client and sync
// service against the stand-in.
struct Device {
    explicit Device(const DevBackendEnv &env)
    {
        database = std::make_shared<AppDatabase>(dir.filePath(QStringLiteral("vantoro.sqlite")));
        client = std::make_shared<BackendClient>(QUrl(QString::fromStdString(env.url)),
                                                 QString::fromStdString(env.publishableKey), store);
        client->setRequestTimeout(std::chrono::seconds(10));
        cloud = CloudSyncService::create(client, database);
    }
    // Releases the objects in the reverse order of their creation: the sync service was built on
    // the client and the database, so it goes first. The database is closed before the members
    // end, because its file lies in the temporary folder.
    ~Device()
    {
        cloud.reset();
        client.reset();
        database->close();
    }

    // A count of the local database.
    qint64 count(const QString &sql)
    {
        // The argument is everything after FROM: a table, perhaps an alias, and a condition.
        // COUNT(*) without GROUP BY gives one row even when nothing matches, so first() has a row
        // to read.
        const QList<SqlRow> rows =
            awaitTask(database->customSelect(QStringLiteral("SELECT COUNT(*) AS n FROM ") + sql));
        return std::get<qint64>(rows.first().value(QStringLiteral("n")));
    }

    // Declared first and therefore destroyed last: the folder with the database file is removed
    // after the pointers below are gone.
    QTemporaryDir dir;
    FakeCredentialStore store;
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<BackendClient> client;
    std::shared_ptr<CloudSyncService> cloud;
};

class SampleCompanySeedTest : public DevBackendTest {};

} // namespace

TEST_F(SampleCompanySeedTest, EveryRoleSignsInAndFindsItsRowsAndASecondSeedWritesNothing)
{
    const SeedRun seeded = runSeed();
    ASSERT_EQ(seeded.exitCode, 0) << seeded.out.toStdString() << seeded.err.toStdString();
    const std::map<QString, QString> accounts = readAccounts();
    ASSERT_EQ(accounts.at(QStringLiteral("VANTORO_SEED_COMPANY_CODE")), kCompany);
    for (const char *who : {"OFFICE", "TECHNICIAN_1", "TECHNICIAN_2", "CLIENT"}) {
        SCOPED_TRACE(who);
        for (const char *what : {"EMAIL", "PASSWORD"}) {
            // Gives names such as VANTORO_SEED_TECHNICIAN_1_EMAIL. at() throws on a missing name,
            // so an incomplete accounts file fails the test.
            const QString value = accounts.at(QStringLiteral("VANTORO_SEED_%1_%2").arg(who, what));
            EXPECT_FALSE(value.isEmpty());
            EXPECT_TRUE(seeded.out.contains(value)) << "printed";
        }
    }
    EXPECT_TRUE(seeded.out.contains(QString::fromStdString(api().env().operatorEmail)));
    // testAnyFlags() is true if just one of the two bits is set, so read access for either the
    // group or others fails the check.
    EXPECT_FALSE(QFileInfo(stateDir() + QStringLiteral("/accounts"))
                     .permissions()
                     .testAnyFlags(QFileDevice::ReadGroup | QFileDevice::ReadOther))
        << "readable by its owner only";

    // The cloud keeps the program's hashes, which verify the printed passwords.
    const struct {
        const char *table;
        const char *column;
        const char *who;
    } hashed[] = {{"company_licenses", "admin_password", "OFFICE"},
                  {"technicians", "login_password", "TECHNICIAN_1"},
                  {"clients", "login_password", "CLIENT"}};
    for (const auto &c : hashed) {
        SCOPED_TRACE(c.table);
        const QString email = accounts.at(QStringLiteral("VANTORO_SEED_%1_EMAIL").arg(c.who));
        // The company's row names its address column differently from the technicians and clients
        // tables.
        const std::string filter = std::string(c.table) == "company_licenses" ? "admin_email" : "login_email";
        const HttpResult row = operatorApi().get("/rest/v1/" + std::string(c.table) + "?" + filter + "=eq." +
                                                 email.toStdString());
        // Has to stop the test, because first() below needs an element.
        ASSERT_EQ(row.array().size(), 1) << row.body;
        const QString stored = row.array().first().toObject().value(QString::fromLatin1(c.column)).toString();
        EXPECT_TRUE(stored.startsWith(QStringLiteral("pbkdf2$100000$"))) << stored.toStdString();
        EXPECT_TRUE(
            PasswordHash::verify(accounts.at(QStringLiteral("VANTORO_SEED_%1_PASSWORD").arg(c.who)), stored));
    }

    // A second seed finds the company and writes nothing.
    api().send("DELETE", "/__control/requests", {}, {}, false);
    // The request log was cleared just above, so the loop below judges the second run's requests
    // and not those of the first seed.
    const SeedRun again = runSeed();
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_TRUE(again.out.contains(QStringLiteral("already holds"))) << again.out.toStdString();
    for (const QJsonValue &entry : api().requestLog()) {
        const QString method = entry.toObject().value(QStringLiteral("method")).toString();
        const QString path = entry.toObject().value(QStringLiteral("path")).toString();
        // A write is any method but GET below /rest/v1/. Requests to other paths, such as a
        // sign-in, may use POST.
        EXPECT_FALSE(method != QStringLiteral("GET") && path.startsWith(QStringLiteral("/rest/v1/")))
            << method.toStdString() << ' ' << path.toStdString();
    }
    EXPECT_EQ(readAccounts(), accounts) << "the passwords stay valid";

    // The ISO form (yyyy-MM-dd) is what SQLite's date() returns, so the two compare as text. Both
    // sides use local time, and the counts for today assume that the seed ran on the same day.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // These fragments start with a space to be appended to a table name. scheduledToday starts
    // with AND and so must follow a condition.
    const QString ofCompany = QStringLiteral(" WHERE company_code = 'PROVA'");
    const QString ofInterventions = QStringLiteral(
        " WHERE intervention_id IN (SELECT id FROM interventions WHERE company_code = 'PROVA')");
    const QString scheduledToday =
        QStringLiteral(" AND date(scheduled_at, 'unixepoch', 'localtime') = '%1'").arg(today);
    struct Expected {
        QString sql;
        qint64 rows;
    };
    struct Case {
        const char *who;
        AppRole role;
        QList<Expected> rows;
    };
    // The counts are exact, so an extra row fails as well as a missing one. In the stock query the
    // subquery looks up the threshold of each item's own article; an item without a catalog entry
    // would compare with NULL and not be counted.
    const QList<Expected> wholeCompany = {
        {"clients" + ofCompany, 3},
        {"technicians" + ofCompany, 2},
        {"interventions" + ofCompany, 6},
        {"interventions" + ofCompany + scheduledToday, 3},
        {"intervention_activities" + ofInterventions, 60},
        {"article_categories" + ofCompany, 6},
        {"article_catalog_items" + ofCompany, 4},
        {"warehouse_stock_items" + ofCompany, 4},
        {"warehouse_stock_items s" + ofCompany +
             " AND quantity_on_hand < (SELECT critical_stock_threshold FROM article_catalog_items a"
             " WHERE a.company_code = s.company_code AND a.code = s.article_code)",
         2},
        {"larvicide_campaigns" + ofCompany, 1},
        {"larvicide_points WHERE campaign_id IN (SELECT id FROM larvicide_campaigns WHERE company_code = "
         "'PROVA')",
         3},
        {"adulticide_campaigns" + ofCompany, 1},
    };
    // A technician receives the whole company's rows, not just the assigned ones. The added count
    // checks that two of today's three interventions are assigned to the first technician.
    QList<Expected> technicianRows = wholeCompany;
    technicianRows.append(
        {"interventions" + ofCompany + scheduledToday + " AND assigned_technician = 'Marco Rossi'", 2});
    const Case cases[] = {
        {"OFFICE", AppRole::office, wholeCompany},
        {"TECHNICIAN_1", AppRole::technician, technicianRows},
        // The portal client's own row, its interventions (today's and
        // tomorrow's) and its adulticide campaign.
        {"CLIENT",
         AppRole::client,
         {{"clients" + ofCompany, 1},
          {"interventions" + ofCompany, 2},
          {"interventions" + ofCompany + scheduledToday, 1},
          {"intervention_activities" + ofInterventions, 20},
          {"adulticide_campaigns" + ofCompany, 1},
          {"larvicide_campaigns" + ofCompany, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.who);
        // Built anew for each role and destroyed at the end of the turn, so the counts come from
        // this role's sync alone. For the client, that makes the expected zero larvicide campaigns
        // meaningful.
        Device device(api().env());
        const QString email = accounts.at(QStringLiteral("VANTORO_SEED_%1_EMAIL").arg(c.who));
        const QString password = accounts.at(QStringLiteral("VANTORO_SEED_%1_PASSWORD").arg(c.who));
        const AppSession session =
            awaitTask(authenticate(device.database, device.cloud, kCompany.toLower(), email, password));
        EXPECT_EQ(session.role, c.role);
        EXPECT_EQ(session.companyCode, kCompany);
        // Comes after authenticate() and before the sync. Without an active session the counts
        // below would say nothing, so the test stops here.
        ASSERT_EQ(awaitTask(device.cloud->startCloudSession(kCompany, email, password)),
                  CloudSessionState::active);
        awaitTask(device.cloud->fullInitialSync(device.database, kCompany));
        for (const Expected &expected : c.rows) {
            EXPECT_EQ(device.count(expected.sql), expected.rows) << expected.sql.toStdString();
        }
    }
}
