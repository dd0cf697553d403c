// The start-up preparation's client: built from the build settings (which the
// environment overrides), with the session the credential store kept, owned by
// supabaseClientProvider's holder and handed out once the preparation ended.
#include "core/cloud/backend_client_setup.h"
#include "core/cloud/supabase_client_provider.h"
#include "core/providers/providers.h"

#include "build_settings.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/fake_credential_store.h"
#include "support/scoped_env.h"

#include <QJsonDocument>
#include <QPointer>
#include <gtest/gtest.h>
#include <qcoro/qcorosignal.h>

namespace {

using ClientState = AsyncValue<std::shared_ptr<BackendClient>>;

// Opened by the test; until then the store's reads wait for it.
class Gate : public QObject {
    Q_OBJECT
public:
    bool isOpen = false;
    void open()
    {
        isOpen = true;
        emit opened();
    }

signals:
    void opened();
};

// A credential store whose reads wait at the gate, so a test can look at the
// provider (or dispose the container) while the preparation is under way.
class GatedCredentialStore final : public CredentialStore {
public:
    Gate gate;
    QMap<QString, QString> values;

    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        while (!gate.isOpen) {
            co_await qCoro(&gate, &Gate::opened);
        }
        if (!values.contains(key)) {
            co_return std::nullopt;
        }
        co_return values.value(key);
    }
    QCoro::Task<void> write(QString key, QString value) override
    {
        values.insert(key, value);
        co_return;
    }
    QCoro::Task<void> remove(QString key) override
    {
        values.remove(key);
        co_return;
    }
};

QString storedForm(const AuthSession &session)
{
    return QString::fromUtf8(QJsonDocument(session.toStored()).toJson());
}

// A provider built from the client's state, as the services that need the
// client will be.
inline const Provider<bool> clientReadyProvider([](Ref ref) {
    return ref.watch(supabaseClientProvider).hasData();
});

TEST(BackendClientSetupTest, PreparesTheClientFromTheBuildSettingsWithTheStoredSession)
{
    FakeClock clock;
    FakeCredentialStore store;
    CredentialStore::setInstance(&store);
    const AuthSession kept{"access-7", "refresh-7", clock.nowMs() / 1000 + 1800, "u-7", "tech@acme.test"};
    store.values.insert(BackendClient::kSessionStoreKey, storedForm(kept));
    ScopedEnv env;
    env.set("VANTORO_BACKEND_URL", "http://127.0.0.1:1/base/");
    env.set("VANTORO_BACKEND_PUBLISHABLE_KEY", "key-from-env");

    ProviderContainer container;
    awaitTask(prepareBackendClient(container));
    std::shared_ptr<BackendClient> client = container.read(supabaseClientProvider).value();
    EXPECT_EQ(client->baseUrl(), QUrl(BuildSettings::backendUrl()));
    EXPECT_EQ(client->baseUrl(), QUrl("http://127.0.0.1:1/base/"));
    EXPECT_EQ(client->publishableKey(), "key-from-env");
    EXPECT_EQ(client->currentSession(), kept);

    // A second preparation replaces the client; the first one is gone.
    const QPointer<BackendClient> first = client.get();
    client.reset();
    awaitTask(prepareBackendClient(container));
    EXPECT_TRUE(first.isNull());
    EXPECT_NE(container.read(supabaseClientProvider).value(), nullptr);
    CredentialStore::setInstance(nullptr);
}

TEST(BackendClientSetupTest, ProviderIsLoadingUntilThePreparationEndsThenHandsOutTheClient)
{
    FakeClock clock;
    GatedCredentialStore store;
    const AuthSession kept{"access-1", "refresh-1", clock.nowMs() / 1000 + 1800, "u-1", "tech@acme.test"};
    store.values.insert(BackendClient::kSessionStoreKey, storedForm(kept));
    ProviderContainer container;

    // Read before the preparation started: loading, not an error that sticks.
    EXPECT_TRUE(container.read(supabaseClientProvider).isLoading());
    QList<bool> readiness;
    const Subscription subscription =
        container.listen(clientReadyProvider, [&](bool ready) { readiness.append(ready); });
    EXPECT_FALSE(container.read(clientReadyProvider));

    QCoro::Task<void> preparation =
        initializeBackendClient(container, QUrl("http://127.0.0.1:1"), "key", store);
    // The client exists, but it is still recovering its session.
    EXPECT_TRUE(container.read(supabaseClientProvider).isLoading());
    EXPECT_TRUE(readiness.isEmpty());

    store.gate.open();
    awaitTask(std::move(preparation));
    const ClientState state = container.read(supabaseClientProvider);
    ASSERT_TRUE(state.hasData());
    EXPECT_EQ(state.value()->currentSession(), kept);
    EXPECT_EQ(readiness, QList<bool>{true});
    EXPECT_EQ(container.read(supabaseClientProvider).value(), state.value());
}

TEST(BackendClientSetupTest, TheContainerIsTheClientsOnlyOwner)
{
    FakeCredentialStore store;
    QPointer<BackendClient> client;
    {
        ProviderContainer container;
        awaitTask(initializeBackendClient(container, QUrl("http://127.0.0.1:1"), "key", store));
        client = container.read(supabaseClientProvider).value().get();
        ASSERT_FALSE(client.isNull());
        container.dispose();
        EXPECT_TRUE(client.isNull());
    }

    // Disposed while the session is being restored: the preparation ends
    // quietly once the store answers, and nothing keeps the client alive.
    GatedCredentialStore gated;
    auto container = std::make_unique<ProviderContainer>();
    QCoro::Task<void> preparation =
        initializeBackendClient(*container, QUrl("http://127.0.0.1:1"), "key", gated);
    container->dispose();
    container.reset();
    gated.gate.open();
    EXPECT_NO_THROW(awaitTask(std::move(preparation)));
}

TEST(BackendClientSetupTest, RefusesAnAddressThatIsNoWebUrlThroughTheTaskAndTheProvider)
{
    FakeCredentialStore store;
    for (const char *url : {"", "127.0.0.1:54321", "ftp://127.0.0.1/", "file:///etc/passwd"}) {
        SCOPED_TRACE(url);
        ProviderContainer container;
        std::optional<QCoro::Task<void>> preparation;
        EXPECT_NO_THROW(preparation.emplace(initializeBackendClient(container, QUrl(url), "key", store)));
        EXPECT_THROW(awaitTask(std::move(*preparation)), std::invalid_argument);
        const ClientState state = container.read(supabaseClientProvider);
        ASSERT_TRUE(state.hasError());
        EXPECT_THROW(std::rethrow_exception(state.error()), std::invalid_argument);
    }
}

} // namespace

#include "backend_client_setup_test.moc"
