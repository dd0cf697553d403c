// The start-up preparation's client: built from the build settings (which the
// environment overrides), with the session the credential store kept.
#include "core/cloud/backend_client_setup.h"
#include "core/cloud/supabase_client_provider.h"
#include "core/providers/provider_container.h"

#include "build_settings.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/fake_credential_store.h"
#include "support/scoped_env.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

TEST(BackendClientSetupTest, PreparesTheClientFromTheBuildSettingsWithTheStoredSession)
{
    FakeClock clock;
    FakeCredentialStore store;
    CredentialStore::setInstance(&store);
    AuthSession kept{"access-7", "refresh-7", clock.nowMs() / 1000 + 1800, "u-7", "tech@acme.test"};
    store.values.insert(BackendClient::kSessionStoreKey,
                        QString::fromUtf8(QJsonDocument(kept.toStored()).toJson()));
    ScopedEnv env;
    env.set("VANTORO_BACKEND_URL", "http://127.0.0.1:1/base/");
    env.set("VANTORO_BACKEND_PUBLISHABLE_KEY", "key-from-env");

    awaitTask(prepareBackendClient());
    const auto client = initializedBackendClient();
    EXPECT_EQ(client->baseUrl(), QUrl(BuildSettings::backendUrl()));
    EXPECT_EQ(client->baseUrl(), QUrl("http://127.0.0.1:1/base/"));
    EXPECT_EQ(client->publishableKey(), "key-from-env");
    EXPECT_EQ(client->currentSession(), kept);

    // A second preparation replaces the client.
    awaitTask(prepareBackendClient());
    EXPECT_NE(initializedBackendClient(), client);
    CredentialStore::setInstance(nullptr);
}

TEST(BackendClientSetupTest, ProviderHandsOutThePreparedClient)
{
    FakeCredentialStore store;
    {
        ProviderContainer early;
        EXPECT_THROW(early.read(supabaseClientProvider), std::logic_error);
    }
    awaitTask(initializeBackendClient(QUrl("http://127.0.0.1:1"), "key", store));
    ProviderContainer container;
    EXPECT_EQ(container.read(supabaseClientProvider), initializedBackendClient());
    EXPECT_EQ(container.read(supabaseClientProvider), container.read(supabaseClientProvider));
}

TEST(BackendClientSetupTest, RefusesAnAddressThatIsNoWebUrl)
{
    FakeCredentialStore store;
    for (const char *url : {"", "127.0.0.1:54321", "ftp://127.0.0.1/", "file:///etc/passwd"}) {
        SCOPED_TRACE(url);
        EXPECT_THROW(awaitTask(initializeBackendClient(QUrl(url), "key", store)), std::invalid_argument);
    }
}

} // namespace
