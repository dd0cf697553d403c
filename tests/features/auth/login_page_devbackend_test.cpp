// The login page's view model as the program builds it, signing in through
// the sign-in service against the backend stand-in: a local office account,
// the session, the remembered credentials and the first sync after a
// sign-in, and the refusals with their messages.
#include "app_container_fixture.h"

#include "core/database/app_database.h"
#include "core/session/credential_storage.h"
#include "core/utils/password_hash.h"

#include <QJsonObject>

using namespace devbackend_testing;

namespace {

const QString kOffice = QStringLiteral("office@acme.example");
const QString kOfficePass = QStringLiteral("office-pass-ACME");
const QString kTechnician = QStringLiteral("tech@acme.example");
const QString kTechnicianPass = QStringLiteral("technician-pass-ACME");

class LoginPageTest : public AppContainerTest {
protected:
    // The office account of ACME on the device, as an earlier pull left it.
    void seedLocalOffice()
    {
        awaitTask(database()->insert(CompanyLicensesCompanion::insert(
            QStringLiteral("ACME"), QStringLiteral("Company ACME"), QDateTime::currentDateTimeUtc(),
            {.id = 1000,
             .adminEmail = std::optional(kOffice),
             .adminPassword = std::optional(PasswordHash::hash(kOfficePass))})));
    }
    QStringList provisions()
    {
        // Each entry reads as method, path and status, for example "POST
        // /functions/v1/provision-user 401", so one comparison covers the number of requests and
        // their outcome.
        return request_log_lines::take(api(), [](const QJsonObject &r) {
            return r.value("path").toString() == QStringLiteral("/functions/v1/provision-user");
        });
    }
};

TEST_F(LoginPageTest, ALocalOfficeAccountSignsInAndAWrongPasswordIsRefused)
{
    seedLocalOffice();

    // The account is on the device, the e-mail typed with capitals and blanks.
    EXPECT_EQ(
        signInOnLoginPage(QStringLiteral(" Office@acme.example "), kOfficePass, QStringLiteral("acme"), true),
        QString());
    // An ASSERT, because the next lines dereference the optional session.
    ASSERT_TRUE(session().has_value());
    EXPECT_EQ(session()->role, AppRole::office);
    EXPECT_EQ(session()->companyCode, QStringLiteral("ACME"));
    // Remembering goes on after the page is gone, so the store is polled instead of being read
    // once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !remembered.values.isEmpty(); }));
    // A default-built CredentialStorage uses the process-wide store, which the fixture set to
    // remembered. What is kept is the typed input without outer blanks: the e-mail keeps its
    // capital O and the code stays "acme", although the session holds "ACME".
    EXPECT_EQ(awaitTask(CredentialStorage().load()),
              std::optional(SavedCredentials{QStringLiteral("Office@acme.example"), kOfficePass,
                                             QStringLiteral("acme")}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return holdsCloudSignIn(); }, 10000));

    // A wrong password: the backend refuses it too; no session, and the
    // remembered credentials stay those of the last sign-in.
    container->notifier(sessionProvider).logout();
    // The backend sign-in is dropped along with the session, so the next attempt cannot lean on
    // either.
    awaitTask(cloud()->signOutCloud());
    const QMap<QString, QString> rememberedBefore = remembered.values;
    // Clearing the log here leaves only the requests of the wrong-password attempt for
    // provisions() to find.
    request_log_lines::clear(api());
    EXPECT_EQ(signInOnLoginPage(kOffice, QStringLiteral("wrong"), QStringLiteral("ACME"), true),
              QStringLiteral("loginErrorInvalidCredentials"));
    EXPECT_FALSE(session().has_value());
    EXPECT_EQ(remembered.values, rememberedBefore);
    // A mismatch with the local account is not final: the backend is asked as well, exactly once,
    // and its 401 decides.
    EXPECT_EQ(provisions(), QStringList{QStringLiteral("POST /functions/v1/provision-user 401")});
}

TEST_F(LoginPageTest, ASignInSetsTheSessionRemembersOrForgetsAndStartsTheFirstSync)
{
    const QString operatorEmail = QString::fromStdString(api().env().operatorEmail);
    const QString operatorPassword = QString::fromStdString(api().env().operatorPassword);
    struct Case {
        const char *name;
        QString email;
        QString password;
        QString companyCode;
        bool remember;
        AppRole role;
        // What is remembered afterwards, or none.
        std::optional<SavedCredentials> remembered;
    };
    // The cases share one container and database, so their order matters: only the first finds the
    // technician missing from the device. The operator's e-mail is typed in capitals to show that
    // it is recognised regardless of case.
    const Case cases[] = {
        {"remember, technician not yet on the device", kTechnician, kTechnicianPass, QStringLiteral("acme"),
         true, AppRole::technician, SavedCredentials{kTechnician, kTechnicianPass, QStringLiteral("acme")}},
        {"do not remember", kTechnician, kTechnicianPass, QStringLiteral("ACME"), false, AppRole::technician,
         std::nullopt},
        {"remember, operator: never remembered", operatorEmail.toUpper(), operatorPassword,
         QStringLiteral("ACME"), true, AppRole::superAdmin, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        container->notifier(sessionProvider).logout();
        awaitTask(cloud()->signOutCloud());
        // Old credentials are planted so that each outcome is a visible change: they are either
        // replaced by the new ones or removed. With an empty store, "do not remember" would pass
        // even if nothing had been done.
        awaitTask(CredentialStorage().save(QStringLiteral("OLD"), QStringLiteral("old@acme.example"),
                                           QStringLiteral("old")));
        EXPECT_EQ(signInOnLoginPage(c.email, c.password, c.companyCode, c.remember), QString());
        ASSERT_TRUE(session().has_value());
        EXPECT_EQ(session()->role, c.role);
        // This ends in both outcomes, since a removed key reads as an empty string, which also
        // differs from the old address.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return remembered.values.value(CredentialStorage::kEmailKey) !=
                   QStringLiteral("old@acme.example");
        }));
        EXPECT_EQ(awaitTask(CredentialStorage().load()), c.remembered);
        // The first sync holds the backend sign-in of the user.
        EXPECT_TRUE(QTest::qWaitFor([&] { return holdsCloudSignIn(); }, 10000));
    }
}

TEST_F(LoginPageTest, RefusalsShowTheirMessageAndChangeNothing)
{
    struct Case {
        const char *name;
        // An empty function means that no fault is needed; the loop tests it before calling, as
        // calling an empty std::function throws.
        std::function<void()> arrange;
        QString password;
        QString errorKey;
    };
    const Case cases[] = {
        {"wrong password", {}, QStringLiteral("wrong"), QStringLiteral("loginErrorInvalidCredentials")},
        {"rate limited",
         [&] {
             // A single 429 is enough, and the fault is spent after one request.
             api().injectFault(
                 QJsonObject{{"path", "/functions/v1/provision-user"}, {"status", 429}, {"count", 1}});
         },
         kTechnicianPass, QStringLiteral("loginErrorTooManyAttempts")},
        {"not on the device and backend unreachable",
         [&] {
             // The wildcard drops requests to every function, and the count of ten leaves room for
             // more than one attempt to fail.
             api().injectFault(QJsonObject{{"path", "/functions/v1/*"}, {"drop", true}, {"count", 10}});
         },
         kTechnicianPass, QStringLiteral("loginErrorAccountNotOnDevice")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.arrange) {
            c.arrange();
        }
        EXPECT_EQ(signInOnLoginPage(kTechnician, c.password, QStringLiteral("ACME"), true), c.errorKey);
        EXPECT_FALSE(session().has_value());
        // The page was submitted with remember on, so an empty store shows that a refused sign-in
        // does not save what was typed.
        EXPECT_TRUE(remembered.values.isEmpty());
        // Faults that were not used up, such as the rest of the ten drops, would otherwise spill
        // into the next case.
        api().del("/__control/faults");
    }
}

} // namespace
