// Shared fixture of the tests that drive the program's providers against the
// backend stand-in: a provider container whose backend client talks to the
// stand-in, its database and documents in a temporary folder, a fake
// credential store as the process-wide one (remembered credentials), the
// operator's e-mail set to the stand-in's, and a fake clock. The stand-in
// holds the company ACME of seedCompany. Signing in goes through the login
// page's view model as the program builds it.
#pragma once

#include "core/cloud/backend_client_setup.h"
#include "core/cloud/cloud_sync_service_provider.h"
#include "core/database/app_database_provider.h"
#include "core/session/session_providers.h"
#include "features/auth/presentation/screens/login_view_model_factory.h"

#include "core/cloud/request_log_lines.h"
#include "devbackend/devbackend_fixture.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/fake_credential_store.h"
#include "support/scoped_env.h"

#include <QTemporaryDir>
#include <QTest>

#include <optional>

class AppContainerTest : public devbackend_testing::DevBackendTest {
protected:
    void prepare() override
    {
        ASSERT_TRUE(dataHome.isValid());
        env.set("XDG_DATA_HOME", dataHome.path().toUtf8());
        env.set("VANTORO_OPERATOR_EMAIL", QByteArray::fromStdString(api().env().operatorEmail));
        seedCompany("ACME", 1000);
        CredentialStore::setInstance(&remembered);
        container.emplace();
        awaitTask(initializeBackendClient(*container, QUrl(QString::fromStdString(api().env().url)),
                                          QString::fromStdString(api().env().publishableKey), backendStore));
        container->read(supabaseClientProvider).value()->setRequestTimeout(std::chrono::seconds(5));
        request_log_lines::clear(api());
    }
    void TearDown() override
    {
        if (container) {
            container->dispose();
        }
        container.reset();
        CredentialStore::setInstance(nullptr);
    }

    std::shared_ptr<AppDatabase> database() { return container->read(appDatabaseProvider); }
    std::shared_ptr<CloudSyncService> cloud() { return container->read(cloudSyncServiceProvider); }
    std::optional<AppSession> session() { return container->read(sessionProvider); }
    // Whether the sync service holds the credentials of a backend sign-in
    // (asks the stand-in when it does).
    bool holdsCloudSignIn() { return awaitTask(cloud()->ensureCloudSession()) == CloudSessionState::active; }
    // Signs in on a login page of the program's own making: types the inputs
    // over whatever the prefill put there, submits and waits for the answer.
    // Gives the page's message key ("" after a sign-in). The page goes
    // afterwards; what it started (remembering, the first sync) goes on.
    QString signInOnLoginPage(const QString &email, const QString &password, const QString &companyCode,
                              bool remember)
    {
        Localizer localizer;
        const std::unique_ptr<LoginViewModel> page = createLoginViewModel(*container, localizer);
        page->setEmail(email);
        page->setPassword(password);
        page->setCompanyCode(companyCode);
        page->setRemember(remember);
        page->submit();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page->busy(); }, 15000));
        return page->errorKey();
    }
    int localTechnicians()
    {
        return static_cast<int>(awaitTask(database()->select(database()->technicians()).get()).size());
    }

    FakeClock clock{QDateTime::currentDateTime()};
    ScopedEnv env;
    QTemporaryDir dataHome;
    // Remembered sign-in credentials.
    FakeCredentialStore remembered;
    // The backend client's own session.
    FakeCredentialStore backendStore;
    std::optional<ProviderContainer> container;
};
