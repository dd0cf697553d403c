#include "core/cloud/backend_client_setup.h"

#include "build_settings.h"
#include "platform/credential_store.h"

#include <QCoreApplication>
#include <stdexcept>

namespace {

std::shared_ptr<BackendClient> &processClient()
{
    static std::shared_ptr<BackendClient> client;
    return client;
}

// The client owns network objects that must go before the application object.
void releaseAtExit()
{
    static bool registered = false;
    if (!registered && QCoreApplication::instance()) {
        qAddPostRoutine([] { processClient().reset(); });
        registered = true;
    }
}

} // namespace

QCoro::Task<void> initializeBackendClient(QUrl baseUrl, QString publishableKey, CredentialStore &store)
{
    if (!baseUrl.isValid() || baseUrl.isRelative() ||
        (baseUrl.scheme() != QLatin1String("http") && baseUrl.scheme() != QLatin1String("https"))) {
        throw std::invalid_argument(QStringLiteral("backend address is not an http(s) URL: %1")
                                        .arg(baseUrl.toString())
                                        .toStdString());
    }
    auto client = std::make_shared<BackendClient>(std::move(baseUrl), std::move(publishableKey), store);
    processClient() = client;
    releaseAtExit();
    co_await client->restoreSession();
}

QCoro::Task<void> prepareBackendClient()
{
    co_await initializeBackendClient(QUrl(BuildSettings::backendUrl()),
                                     BuildSettings::backendPublishableKey(), CredentialStore::instance());
}

std::shared_ptr<BackendClient> initializedBackendClient()
{
    if (!processClient()) {
        throw std::logic_error("the backend client has not been initialised");
    }
    return processClient();
}
