/*
 * Checks the address, builds the client, starts its session restore, and gives ownership to the
 * holder before waiting for that restore. The provider therefore reads loading during the wait.
 * The adoption number ties the final markReady to this client, so an overlapping second
 * preparation wins over this one.
 */
#include "core/cloud/backend_client_setup.h"

#include "build_settings.h"
#include "core/cloud/supabase_client_provider.h"
#include "platform/credential_store.h"

#include <stdexcept>

QCoro::Task<void> initializeBackendClient(ProviderContainer &container, QUrl baseUrl, QString publishableKey,
                                          CredentialStore &store)
{
    BackendClientHolder &holder = container.notifier(supabaseClientProvider);
    if (!baseUrl.isValid() || baseUrl.isRelative() ||
        (baseUrl.scheme() != QLatin1String("http") && baseUrl.scheme() != QLatin1String("https"))) {
        const auto error = std::make_exception_ptr(
            std::invalid_argument(QStringLiteral("backend address is not an http(s) URL: %1")
                                      .arg(baseUrl.toString())
                                      .toStdString()));
        // The same exception goes both ways: stored for readers of the provider and thrown to
        // whoever awaits the task.
        holder.markFailed(error);
        std::rethrow_exception(error);
    }
    auto client = std::make_unique<BackendClient>(std::move(baseUrl), std::move(publishableKey), store);
    // Called while client still owns the object, since the move into adopt leaves the pointer
    // null; the task is awaited only after the holder has the client.
    QCoro::Task<void> restore = client->restoreSession();
    const quint64 adoption = holder.adopt(std::move(client));
    const std::weak_ptr<void> holderAlive = holder.aliveToken();
    // The restore's task keeps what it needs by itself; neither the container
    // nor the holder is touched again unless the holder is still there.
    co_await std::move(restore);
    if (!holderAlive.expired()) {
        holder.markReady(adoption);
    }
}

QCoro::Task<void> prepareBackendClient(ProviderContainer &container)
{
    co_await initializeBackendClient(container, QUrl(BuildSettings::backendUrl()),
                                     BuildSettings::backendPublishableKey(), CredentialStore::instance());
}
