// The periodic sync against the backend stand-in, on a fake clock: what a
// tick does for each answer of the backend sign-in check, that ticks never
// overlap, that logout and a new session re-arm the timer, and an hour of
// ticks with the stand-in's request log as witness of each tick's order.
#include "core/cloud/async_completion.h"
#include "core/cloud/backend_client_setup.h"
#include "core/cloud/cloud_sync_service_provider.h"
#include "core/cloud/periodic_sync_provider.h"
#include "core/database/app_database_provider.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/session/session_providers.h"

#include "devbackend/devbackend_fixture.h"
#include "request_log_lines.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/fake_credential_store.h"
#include "support/scoped_env.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

using namespace devbackend_testing;

namespace {

// Steps that note "<name> <company code>" when they start; "first" waits for
// the gate, when there is one, before it ends, and fails once when asked to.
struct RecordingSteps {
    QStringList ran;
    std::shared_ptr<AsyncCompletion> gate;
    bool failFirstOnce = false;
};
RecordingSteps *g_recordingSteps = nullptr;

QCoro::Task<void> recordStep(RecordingSteps *steps, QString name, AppSession session)
{
    steps->ran << name + QLatin1Char(' ') + session.companyCode;
    if (name == QLatin1String("first") && std::exchange(steps->failFirstOnce, false)) {
        throw std::runtime_error("step failed");
    }
    if (name == QLatin1String("first") && steps->gate) {
        const std::shared_ptr<AsyncCompletion> gate = steps->gate;
        co_await gate->wait();
    }
}

std::vector<SyncTickStep> recordingSteps(RecordingSteps *steps)
{
    std::vector<SyncTickStep> table;
    for (const QString &name : {QStringLiteral("first"), QStringLiteral("second")}) {
        table.push_back({name, SyncTickRoles::every, [steps, name](SyncTickServices, AppSession session) {
                             return recordStep(steps, name, std::move(session));
                         }});
    }
    return table;
}

// The periodic sync wired as periodicSyncProvider is, over the recording steps.
const Provider<std::shared_ptr<PeriodicSync>> recordingPeriodicSyncProvider(
    [](Ref ref) { return startPeriodicSync(ref, recordingSteps(g_recordingSteps)); },
    {.name = "recordingPeriodicSyncProvider"});

AppSession technicianSession(const QString &company, qint64 id)
{
    AppSession session;
    session.role = AppRole::technician;
    session.companyCode = company;
    session.displayName = QStringLiteral("Tecnico ") + company;
    session.technicianId = id;
    session.technicianName = session.displayName;
    session.email = QString::fromStdString(technicianEmail(company.toStdString()));
    return session;
}

// Runs the event loop until done() holds, for at most 10 s. Unlike
// QTest::qWaitFor it does not sleep between turns, so a tick's many short
// hops (network, database worker) follow each other at once.
bool runUntil(const std::function<bool()> &done)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) {
            loop.quit();
        }
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    poll.start(1);
    if (!done()) {
        loop.exec();
    }
    return done();
}

const QString valid200 = QStringLiteral("POST /rest/v1/rpc/current_session_is_valid 200");

class PeriodicSyncTest : public DevBackendTest {
protected:
    void prepare() override
    {
        ASSERT_TRUE(dataHome.isValid());
        // The database and the documents folder of the providers live here.
        env.set("XDG_DATA_HOME", dataHome.path().toUtf8());
        g_recordingSteps = &steps;
        startOver();
    }
    void TearDown() override
    {
        container.reset();
        g_recordingSteps = nullptr;
    }

    // A fresh stand-in with two companies, a new backend client and a new
    // provider container.
    void startOver()
    {
        container.reset();
        api().reset();
        ASSERT_FALSE(operatorApi().signInOperator().empty());
        seedCompany("ACME", 1000);
        seedCompany("BORO", 2000);
        store.values.clear();
        steps = RecordingSteps();
        container.emplace();
        awaitTask(initializeBackendClient(*container, QUrl(QString::fromStdString(api().env().url)),
                                          QString::fromStdString(api().env().publishableKey), store));
        backend()->setRequestTimeout(std::chrono::seconds(5));
        clearRequestLog();
    }

    std::shared_ptr<CloudSyncService> cloud() { return container->read(cloudSyncServiceProvider); }
    std::shared_ptr<BackendClient> backend() { return container->read(supabaseClientProvider).value(); }

    // What the login screen does: set the session, then sign in to the backend.
    void signInTechnician(const QString &company, qint64 id)
    {
        container->notifier(sessionProvider).setState(technicianSession(company, id));
        ASSERT_EQ(awaitTask(cloud()->startCloudSession(
                      company, QString::fromStdString(technicianEmail(company.toStdString())),
                      QStringLiteral("technician-pass-") + company)),
                  CloudSessionState::active);
        clearRequestLog();
    }
    // What logout does.
    void logout()
    {
        container->notifier(sessionProvider).logout();
        awaitTask(cloud()->signOutCloud());
    }

    // Moves the clock by one interval and waits until the tick it started,
    // if any, has ended.
    void nextMinute(const std::shared_ptr<PeriodicSync> &sync)
    {
        clock.advanceSecs(60);
        ASSERT_TRUE(runUntil([&] { return !sync->isTicking(); }));
    }

    void clearRequestLog() { request_log_lines::clear(api()); }
    // The requests the stand-in answered since the last clear, without the
    // client's own token refreshes.
    QStringList requests()
    {
        return request_log_lines::take(api(), [](const QJsonObject &request) {
            return !request.value("query").toString().contains("grant_type=refresh_token");
        });
    }

    FakeClock clock{QDateTime::currentDateTime()};
    FakeCredentialStore store;
    ScopedEnv env;
    QTemporaryDir dataHome;
    RecordingSteps steps;
    std::optional<ProviderContainer> container;
};

TEST_F(PeriodicSyncTest, OnlyARevokedAccountEndsTheSession)
{
    const auto patchTechnician = [&](const QJsonObject &change) {
        request_log_lines::patchAcmeTechnician(operatorApi(), change);
    };
    struct Case {
        const char *name;
        std::function<void()> arrange;
        bool sessionEnds;
        QStringList stepsRun;
        QStringList requests;
    };
    const QList<Case> cases = {
        {"session valid: the steps run", {}, false, {"first ACME", "second ACME"}, {valid200}},
        {"backend unreachable: nothing else is tried",
         [&] {
             api().injectFault({{"path", "/rest/v1/rpc/current_session_is_valid"}, {"drop", true}});
         },
         false,
         {},
         {"POST /rest/v1/rpc/current_session_is_valid dropped"}},
        {"session refused and provisioning rate limited: the session stays",
         [&] {
             patchTechnician({{"is_active", false}});
             api().injectFault({{"path", "/functions/v1/provision-user"}, {"status", 429}});
         },
         false,
         {},
         {valid200, "POST /functions/v1/provision-user 429"}},
        {"account deactivated: forced logout",
         [&] {
             patchTechnician({{"is_active", false}});
         },
         true,
         {},
         {valid200, "POST /functions/v1/provision-user 401", "POST /auth/v1/logout 204"}},
        {"password changed on another device: forced logout",
         [&] {
             patchTechnician({{"login_password", QString::fromStdString(passwordHash("changed"))}});
         },
         true,
         {},
         {valid200, "POST /functions/v1/provision-user 401", "POST /auth/v1/logout 204"}},
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        const auto sync = container->read(recordingPeriodicSyncProvider);
        signInTechnician("ACME", 1001);
        if (c.arrange) {
            c.arrange();
            clearRequestLog();
        }

        nextMinute(sync);

        EXPECT_EQ(steps.ran, c.stepsRun);
        EXPECT_EQ(requests(), c.requests);
        EXPECT_EQ(container->read(sessionProvider).has_value(), !c.sessionEnds);
        EXPECT_EQ(container->read(forcedLogoutReasonProvider),
                  c.sessionEnds ? std::optional(ForcedLogoutReason::sessionRevoked) : std::nullopt);
        EXPECT_EQ(sync->isArmed(), !c.sessionEnds);
        EXPECT_EQ(backend()->currentSession().has_value(), !c.sessionEnds);
    }
}

TEST_F(PeriodicSyncTest, AFiringDuringATickIsDroppedNotQueued)
{
    steps.gate = std::make_shared<AsyncCompletion>();
    const auto sync = container->read(recordingPeriodicSyncProvider);
    signInTechnician("ACME", 1001);

    clock.advanceSecs(60);
    ASSERT_TRUE(runUntil([&] { return steps.ran.size() == 1; }));
    // Still in its first step when the next firing comes.
    clock.advanceSecs(60);
    EXPECT_TRUE(sync->isTicking());
    steps.gate->finish();
    ASSERT_TRUE(runUntil([&] { return !sync->isTicking(); }));
    nextMinute(sync);

    EXPECT_EQ(steps.ran, QStringList({"first ACME", "second ACME", "first ACME", "second ACME"}));
    EXPECT_EQ(requests(), QStringList({valid200, valid200}));
}

TEST_F(PeriodicSyncTest, AFailingStepEndsItsTickAndReachesTheUncaughtErrorHook)
{
    QStringList reported;
    const UncaughtErrors::Handler previous =
        UncaughtErrors::setHandler([&](std::exception_ptr error, const QString &) {
            reported << UncaughtErrors::describe(error);
            return true;
        });
    const auto sync = container->read(recordingPeriodicSyncProvider);
    signInTechnician("ACME", 1001);
    steps.failFirstOnce = true;

    nextMinute(sync);
    nextMinute(sync);
    UncaughtErrors::setHandler(previous);

    EXPECT_EQ(reported, QStringList({"std::runtime_error: step failed"}));
    EXPECT_EQ(steps.ran, QStringList({"first ACME", "first ACME", "second ACME"}));
    EXPECT_TRUE(sync->isArmed());
}

TEST_F(PeriodicSyncTest, LogoutDisarmsAndTheRunningTickEndsWithItsSession)
{
    steps.gate = std::make_shared<AsyncCompletion>();
    const auto sync = container->read(recordingPeriodicSyncProvider);
    signInTechnician("ACME", 1001);
    clock.advanceSecs(60);
    ASSERT_TRUE(runUntil([&] { return steps.ran.size() == 1; }));

    logout();
    EXPECT_FALSE(sync->isArmed());
    steps.gate->finish();
    ASSERT_TRUE(runUntil([&] { return !sync->isTicking(); }));
    EXPECT_EQ(steps.ran, QStringList({"first ACME", "second ACME"}));

    requests();
    clock.advanceSecs(10 * 60);
    EXPECT_FALSE(sync->isTicking()) << "no tick without a session";
    EXPECT_EQ(steps.ran.size(), 2);
    EXPECT_EQ(requests(), QStringList());
}

TEST_F(PeriodicSyncTest, ANewSessionIsTickedAFullIntervalAfterItsSignInUntilDisposal)
{
    const auto sync = container->read(recordingPeriodicSyncProvider);
    signInTechnician("ACME", 1001);
    clock.advanceSecs(30);
    signInTechnician("BORO", 2001);

    // The timer of the first session would fire now; it was cancelled.
    clock.advanceSecs(30);
    EXPECT_FALSE(sync->isTicking());
    // A full interval after the second sign-in.
    nextMinute(sync);

    EXPECT_EQ(steps.ran, QStringList({"first BORO", "second BORO"}));
    EXPECT_EQ(requests(), QStringList({valid200}));

    container->dispose();
    EXPECT_FALSE(sync->isArmed());
}

TEST_F(PeriodicSyncTest, AnHourGivesSixtyTicksEachInOrder)
{
    const auto sync = container->read(periodicSyncProvider);
    clock.advanceSecs(5 * 60);
    EXPECT_FALSE(sync->isTicking()) << "no tick without a session";

    signInTechnician("ACME", 1001);
    const auto database = container->read(appDatabaseProvider);
    QStringList expected;
    QStringList logged;
    for (int tick = 1; tick <= 60; ++tick) {
        // Work for each queue: one file to upload, one cloud row to delete.
        const QString name = QStringLiteral("tick-%1.png").arg(tick);
        const QString localPath = dataHome.filePath(name);
        QFile file(localPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(name.toUtf8());
        file.close();
        awaitTask(database->insert(PendingUploadsCompanion::insert(
            "ACME", "signatures", "ACME/signatures/" + name, localPath, "image/png")));
        awaitTask(database->insert(PendingDeletionsCompanion::insert("ACME", "clients", 900000 + tick)));

        nextMinute(sync);

        const QString prefix = QStringLiteral("tick %1: ").arg(tick);
        // After the queues the full sync pulls the company's tables: only
        // reads, and at least one.
        int pulls = 0;
        for (const QString &line : requests()) {
            const bool queueStep = !line.startsWith(QStringLiteral("GET /rest/v1/")) &&
                                   !line.startsWith(QStringLiteral("POST /rest/v1/rpc/current_company_license"));
            if (queueStep) {
                EXPECT_EQ(pulls, 0) << "a queue request after the pulls began: " << line.toStdString();
                logged << prefix + line;
            } else {
                ++pulls;
            }
        }
        EXPECT_GT(pulls, 0) << "tick " << tick << " pulled nothing";
        expected << prefix + valid200                               // sign-in check
                 << prefix + "POST /functions/v1/vantoro-files 200" // file queue: upload URL
                 << prefix + "PUT /storage/v1/object/ACME/signatures/" + name + " 200"
                 << prefix + "POST /functions/v1/vantoro-files 200" // commit
                 << prefix + "DELETE /rest/v1/clients 204";         // deletion queue
    }

    EXPECT_EQ(logged, expected);
    EXPECT_TRUE(awaitTask(database->select(PendingUploadsTable()).get()).isEmpty());
    EXPECT_TRUE(awaitTask(database->select(PendingDeletionsTable()).get()).isEmpty());
}

} // namespace
