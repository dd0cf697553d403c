// The operator's master-password change against the backend stand-in: the
// operator signs in on the program's login page, the settings row arrives
// through superAdminSettingsProvider, the change through the providers
// reaches the cloud row, and the next operator sign-in (on this device and
// on a new one) takes the new password and refuses the old one. Offline,
// nothing changes.
#include "features/settings/data/super_admin_own_password.h"
#include "features/settings/domain/own_password_change_failure.h"
#include "features/superadmin/presentation/providers/super_admin_settings_providers.h"

#include "core/router/logout.h"
#include "core/utils/password_hash.h"

#include "features/auth/app_container_fixture.h"

using namespace devbackend_testing;

namespace {

const QString kNewPassword = QStringLiteral("Nuova-Master-9");

class SuperAdminSettingsDevBackendTest : public AppContainerTest {
protected:
    QString operatorEmail() { return QString::fromStdString(api().env().operatorEmail); }
    QString operatorPassword() { return QString::fromStdString(api().env().operatorPassword); }

    std::shared_ptr<SuperAdminSettingsRepository> repository()
    {
        return container->read(superAdminSettingsRepositoryProvider);
    }
    // The operator row as the cloud holds it.
    QJsonObject cloudRow()
    {
        const auto result = operatorApi().get("/rest/v1/super_admin_settings?slug=eq.SUPERADMIN");
        EXPECT_EQ(result.status, 200) << result.body;
        return result.array().isEmpty() ? QJsonObject() : result.array().first().toObject();
    }
    // Signs in as the operator with the stand-in's password (the operator's
    // sign-in, having no company code, is never remembered).
    void signIn() { ASSERT_EQ(signInOnLoginPage(operatorEmail(), operatorPassword(), QString(), true), QString()); }
    void change(const QString &password) { awaitTask(changeSuperAdminOwnPassword(*container, repository(), password)); }
};

TEST_F(SuperAdminSettingsDevBackendTest, TheNewMasterPasswordReachesTheCloudAndTheNextSignInNeedsIt)
{
    // The row the card waits for is delivered once the sign-in stored it.
    const auto subscription = container->listen(superAdminSettingsProvider, [](const auto &) {});
    signIn();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto value = container->read(superAdminSettingsProvider);
            return value.hasValue() && value.value().has_value();
        },
        10000));
    const SuperAdminSetting before = awaitTask(repository()->current());

    change(kNewPassword);

    const SuperAdminSetting after = awaitTask(repository()->current());
    EXPECT_EQ(after.id, before.id);
    EXPECT_TRUE(PasswordHash::verify(kNewPassword, after.passwordHash));
    EXPECT_FALSE(PasswordHash::verify(operatorPassword(), after.passwordHash));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return PasswordHash::verify(kNewPassword, cloudRow().value("password_hash").toString()); },
        10000));

    performLogout(*container);
    EXPECT_NE(signInOnLoginPage(operatorEmail(), operatorPassword(), QString(), false), QString());
    EXPECT_EQ(signInOnLoginPage(operatorEmail(), kNewPassword, QString(), false), QString());

    // A device that never held the row signs in with the new password only.
    container->dispose();
    container.reset();
    QDir(dataHome.path()).removeRecursively();
    QDir().mkpath(dataHome.path());
    container.emplace();
    awaitTask(initializeBackendClient(*container, QUrl(QString::fromStdString(api().env().url)),
                                      QString::fromStdString(api().env().publishableKey), backendStore));
    EXPECT_NE(signInOnLoginPage(operatorEmail(), operatorPassword(), QString(), false), QString());
    EXPECT_EQ(signInOnLoginPage(operatorEmail(), kNewPassword, QString(), false), QString());
}

TEST_F(SuperAdminSettingsDevBackendTest, OfflineTheChangeIsRefusedAndNothingChanges)
{
    signIn();
    const SuperAdminSetting before = awaitTask(repository()->current());
    const QString cloudHash = cloudRow().value("password_hash").toString();
    // No answer from the backend at all.
    for (const char *path : {"/auth/v1/*", "/functions/v1/*", "/rest/v1/*"}) {
        api().injectFault(QJsonObject{{"path", path}, {"drop", true}, {"count", 1000000}});
    }

    try {
        change(kNewPassword);
        ADD_FAILURE() << "the change went through offline";
    } catch (const OwnPasswordChangeException &error) {
        EXPECT_EQ(error.failure(), OwnPasswordChangeFailure::offline);
    }

    api().del("/__control/faults");
    EXPECT_EQ(awaitTask(repository()->current()), before);
    EXPECT_EQ(cloudRow().value("password_hash").toString(), cloudHash);
    EXPECT_TRUE(awaitTask(cloud()->canReachCloudAsCurrentUser()));
}

} // namespace
