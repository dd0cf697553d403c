// Backend sign-in of CloudSyncService: the credentials held from the
// program's sign-in to its sign-out and the check of the backend session.
//
// What is here is the part the push path relies on. The check does not yet
// provision the backend account or ask the backend whether the session is
// still valid: it answers active when credentials are held and the backend
// client has a session, unavailable otherwise.
#include "core/cloud/cloud_sync_service.h"

#include "platform/clock.h"

#include "core/cloud/cloud_sync_log.h"

QCoro::Task<CloudSessionState> CloudSyncService::startCloudSession(std::optional<QString> companyCode, QString email,
                                                                   QString password)
{
    const auto self = shared_from_this();
    _credentials = Credentials{std::move(companyCode), std::move(email), std::move(password)};
    _lastRejectedAttempt.reset();
    _wasActiveSinceSignIn = false;
    co_return co_await ensureCloudSession();
}

QCoro::Task<CloudSessionState> CloudSyncService::ensureCloudSession()
{
    if (!_credentials || !_client->currentSession()) {
        co_return CloudSessionState::unavailable;
    }
    _wasActiveSinceSignIn = true;
    co_return CloudSessionState::active;
}

QCoro::Task<void> CloudSyncService::signOutCloud()
{
    const auto self = shared_from_this();
    _sessionKey.reset();
    _credentials.reset();
    if (_quickRetryTimer) {
        _quickRetryTimer->stop();
    }
    _quickRetryAttempt = 0;
    try {
        co_await _client->signOut();
    } catch (const std::exception &error) {
        CloudSyncLog::print(QStringLiteral("[CloudSync] signOut remoto non riuscito (sessione locale già chiusa): %1")
                                .arg(QString::fromUtf8(error.what())));
    }
}
