// The routed application's own work: the "sessione" lines of sign-in and
// sign-out (none for the absent session at start), and the company's
// read-only state, which follows the session's role and the registry row on
// the device, sets the write guard's flag and words the deletion banner; and
// its creation beneath the splash, part by part with the event loop turning
// between the parts, so that a skip that lands meanwhile is answered at once.
#include "app/vantoro_app.h"

#include "app/app_bootstrap.h"

#include "core/database/app_database_provider.h"
#include "core/database/tenant_write_guard.h"
#include "core/diagnostics/debug_log.h"
#include "core/session/session_providers.h"
#include "core/tenant/tenant_read_only_provider.h"
#include "features/splash/presentation/screens/splash_controller.h"

#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/scoped_env.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

const QDateTime kDeletion(QDate(2027, 3, 15), QTime(9, 0), Qt::UTC);

AppSession session(AppRole role, const QString &companyCode)
{
    AppSession s;
    s.role = role;
    s.companyCode = companyCode;
    s.displayName = QStringLiteral("Test");
    return s;
}

class VantoroAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        env.set("HOME", home.path().toUtf8());
        env.set("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
        env.set("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
        env.set("VANTORO_UPDATE_BASE_URL", "");
        localizer.setLocale(QStringLiteral("it"));
    }
    void TearDown() override
    {
        app.reset();
        container.dispose();
        TenantWriteGuard::setReadOnly(false);
    }

    void signIn(std::optional<AppSession> s)
    {
        container.notifier(sessionProvider).setState(std::move(s));
        QCoreApplication::processEvents();
    }

    QStringList sessionLines() const { return log.lines().filter(QStringLiteral("[sessione]")); }

    ScopedEnv env;
    QTemporaryDir home;
    ProviderContainer container;
    Localizer localizer;
    DebugLog log;
    std::unique_ptr<VantoroApp> app;
};

QCoro::Task<> noPreparation()
{
    co_return;
}

} // namespace

TEST_F(VantoroAppTest, SessionLines)
{
    app = std::make_unique<VantoroApp>(container, localizer, log);
    EXPECT_TRUE(sessionLines().isEmpty());
    signIn(session(AppRole::office, QStringLiteral("ACME")));
    signIn(std::nullopt);
    signIn(session(AppRole::technician, QStringLiteral("ACME")));
    const QStringList lines = sessionLines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("[sessione] accesso office ditta ACME"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("[sessione] uscita")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("[sessione] accesso technician ditta ACME")));
    EXPECT_EQ(VantoroApp::sessionLine(session(AppRole::superAdmin, "SUPERADMIN")),
              QStringLiteral("accesso superAdmin ditta SUPERADMIN"));
    EXPECT_EQ(VantoroApp::sessionLine(session(AppRole::client, "ACME")), QStringLiteral("accesso client ditta ACME"));
}

TEST_F(VantoroAppTest, ReadOnlyFollowsTheRoleAndTheRegistryRow)
{
    const auto database = container.read(appDatabaseProvider);
    CompanyLicensesCompanion row =
        CompanyLicensesCompanion::insert(QStringLiteral("ACME"), QStringLiteral("Acme"), QDateTime::currentDateTimeUtc());
    row.deletionScheduledFor = std::optional<QDateTime>(kDeletion);
    awaitTask(database->insert(row));
    awaitTask(database->insert(CompanyLicensesCompanion::insert(QStringLiteral("BETA"), QStringLiteral("Beta"),
                                                                QDateTime::currentDateTimeUtc())));
    app = std::make_unique<VantoroApp>(container, localizer, log);
    EXPECT_FALSE(app->readOnly());

    const struct {
        const char *name;
        std::optional<AppSession> session;
        bool readOnly;
    } cases[] = {
        {"office of a company being deleted", session(AppRole::office, "ACME"), true},
        {"no session", std::nullopt, false},
        {"technician of a company being deleted", session(AppRole::technician, "ACME"), true},
        {"client of a company being deleted", session(AppRole::client, "ACME"), false},
        {"operator", session(AppRole::superAdmin, "SUPERADMIN"), false},
        {"office of another company", session(AppRole::office, "BETA"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        signIn(c.session);
        ASSERT_TRUE(QTest::qWaitFor([&] { return app->readOnly() == c.readOnly; }, 3000));
        EXPECT_EQ(TenantWriteGuard::readOnly(), c.readOnly);
        EXPECT_EQ(container.read(tenantReadOnlyProvider), c.readOnly);
        if (c.readOnly) {
            EXPECT_EQ(app->deletionBannerText(), localizer.catalogue().deletionBanner(QStringLiteral("15/03/2027")));
        } else {
            EXPECT_TRUE(app->deletionBannerText().isEmpty());
        }
    }
}

// The splash runs on a clock that stands still, so nothing here depends on
// how fast the machine is: what is checked is how many parts of the
// application were made when the event loop last turned, and when a skip
// posted at the start of the creation (as a click is) was handled.
TEST_F(VantoroAppTest, ASkipDuringTheCreationIsAnsweredBetweenItsParts)
{
    const struct {
        const char *name;
        VantoroApp::Creation creation;
        // The skip was handled before the application was whole, and the
        // counts of parts the event loop turned at before it was.
        bool skipBeforeWhole;
        QList<int> turnsAt;
    } cases[] = {
        {"in parts, as the program makes it", VantoroApp::Creation::inParts, true, {1, 2, 3, 4}},
        {"whole, in one block", VantoroApp::Creation::whole, false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        SplashController splash;
        splash.start();
        ASSERT_FALSE(splash.complete());
        VantoroApp *made = nullptr;
        int partsAtSkip = -1;
        AppBootstrap *bootstrapAtSkip = nullptr;
        bool readyAtSkip = true;
        QList<int> turnsAt;
        std::unique_ptr<AppBootstrap> bootstrap;
        bootstrap = std::make_unique<AppBootstrap>([] { return noPreparation(); },
                                                   [&]() -> std::unique_ptr<VantoroApp> {
                                                       // A click on the splash lands as the creation begins.
                                                       QMetaObject::invokeMethod(
                                                           &splash,
                                                           [&] {
                                                               splash.skip();
                                                               partsAtSkip = made ? made->partsMade() : -1;
                                                               bootstrapAtSkip = bootstrap.get();
                                                               readyAtSkip = bootstrap->ready();
                                                           },
                                                           Qt::QueuedConnection);
                                                       auto app = std::make_unique<VantoroApp>(
                                                           container, localizer, log, c.creation);
                                                       made = app.get();
                                                       return app;
                                                   },
                                                   localizer, false, false);
        // Each turn of the event loop, while the application is not whole.
        QTimer turn;
        turn.setInterval(0);
        QObject::connect(&turn, &QTimer::timeout, [&] {
            if (made && !bootstrap->ready() && (turnsAt.isEmpty() || turnsAt.last() != made->partsMade())) {
                turnsAt << made->partsMade();
            }
        });
        turn.start();
        bootstrap->start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return bootstrap->ready() && partsAtSkip >= 0; }, 5000));
        turn.stop();

        EXPECT_TRUE(splash.complete());
        EXPECT_EQ(bootstrapAtSkip, bootstrap.get());
        EXPECT_EQ(partsAtSkip < VantoroApp::kParts, c.skipBeforeWhole) << partsAtSkip;
        EXPECT_EQ(!readyAtSkip, c.skipBeforeWhole);
        EXPECT_EQ(turnsAt, c.turnsAt);
        EXPECT_TRUE(made->complete());
        // The application made in parts works as one made whole.
        EXPECT_TRUE(made->router());
        EXPECT_TRUE(made->updateViewModel());
        signIn(session(AppRole::office, QStringLiteral("ACME")));
        EXPECT_TRUE(sessionLines().last().endsWith(QStringLiteral("[sessione] accesso office ditta ACME")));
        signIn(std::nullopt);
        bootstrap.reset();
    }
}
