// Logout and forced logout side by side, against the backend stand-in: what
// each resets (shell sections, the client tab request, the tour flag, the
// backend sign-in) and what both keep (remembered credentials, local data);
// the forced logout also leaves its reason for the next login screen. Both
// end on the login page of a new router.
#include "core/router/logout.h"

#include "core/cloud/periodic_sync_provider.h"
#include "core/router/app_router_provider.h"
#include "core/router/shell_navigation.h"
#include "core/tour/tour_auto_start.h"

#include "features/auth/app_container_fixture.h"

#include <QJsonObject>

using namespace devbackend_testing;

namespace {

class LogoutTest : public AppContainerTest {
protected:
    // A technician signed in with remembered credentials, the first sync
    // done, every shell on another section and the tour already offered.
    void signInAndBrowse()
    {
        ASSERT_EQ(signInOnLoginPage(QStringLiteral("tech@acme.example"), QStringLiteral("technician-pass-ACME"),
                                    QStringLiteral("ACME"), true),
                  QString());
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !remembered.values.isEmpty() && holdsCloudSignIn(); }, 10000));
        ASSERT_EQ(currentPath(), QStringLiteral("/technician"));
        container->notifier(officeShellTabIndexProvider).setState(3);
        container->notifier(technicianShellTabIndexProvider).setState(2);
        container->notifier(superAdminShellTabIndexProvider).setState(1);
        container->notifier(clientTabRequestProvider).setState(ClientTabId::storico);
        TourAutoStart::markStarted();
        rememberedBefore = remembered.values;
        techniciansBefore = localTechnicians();
        // The sample company's and the signed-in company's.
        ASSERT_GT(techniciansBefore, 1);
    }

    QString currentPath()
    {
        const auto page = container->read(appRouterProvider)->currentPage();
        return page ? page->path : QString();
    }

    // The shell sections, the client tab request and the tour flag.
    QString shellState()
    {
        const auto tab = container->read(clientTabRequestProvider);
        return QStringLiteral("office %1 technician %2 superAdmin %3 client tab %4 tour %5")
            .arg(container->read(officeShellTabIndexProvider))
            .arg(container->read(technicianShellTabIndexProvider))
            .arg(container->read(superAdminShellTabIndexProvider))
            .arg(tab ? QString::number(static_cast<int>(*tab)) : QStringLiteral("none"))
            .arg(TourAutoStart::startedThisRun() ? QStringLiteral("started") : QStringLiteral("not started"));
    }

    bool backendSignedOut()
    {
        return !container->read(supabaseClientProvider).value()->currentSession().has_value();
    }

    QMap<QString, QString> rememberedBefore;
    int techniciansBefore = 0;
};

TEST_F(LogoutTest, LogoutResetsTheShellsTheTourAndTheBackendSignIn)
{
    signInAndBrowse();
    performLogout(*container);

    EXPECT_FALSE(session().has_value());
    EXPECT_EQ(container->read(forcedLogoutReasonProvider), std::nullopt);
    EXPECT_EQ(shellState(),
              QStringLiteral("office 0 technician 0 superAdmin 0 client tab none tour not started"));
    EXPECT_EQ(currentPath(), QStringLiteral("/"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return backendSignedOut(); }, 10000));
    EXPECT_FALSE(holdsCloudSignIn());
    EXPECT_EQ(remembered.values, rememberedBefore);
    EXPECT_EQ(localTechnicians(), techniciansBefore);
}

TEST_F(LogoutTest, ForcedLogoutKeepsTheShellsAndTheTourAndLeavesItsReason)
{
    signInAndBrowse();
    const std::optional<AppSession> signedIn = session();
    // The password is changed on another device: the backend no longer
    // accepts the account, and the next tick of the periodic sync notices.
    request_log_lines::patchAcmeTechnician(
        operatorApi(), {{"login_password", QString::fromStdString(passwordHash("changed"))}});
    awaitTask(container->read(periodicSyncProvider)->runSyncTick(*signedIn));

    EXPECT_FALSE(session().has_value());
    EXPECT_EQ(container->read(forcedLogoutReasonProvider), ForcedLogoutReason::sessionRevoked);
    EXPECT_EQ(shellState(), QStringLiteral("office 3 technician 2 superAdmin 1 client tab 1 tour started"));
    EXPECT_EQ(currentPath(), QStringLiteral("/"));
    EXPECT_TRUE(backendSignedOut());
    EXPECT_FALSE(holdsCloudSignIn());
    EXPECT_EQ(remembered.values, rememberedBefore);
    EXPECT_EQ(localTechnicians(), techniciansBefore);
}

} // namespace
