// Backend sign-in of CloudSyncService: the credentials held from the
// program's sign-in to its sign-out and the check of the backend session.
//
// SEAM: ensureCloudSession is the check the quick retry (and later the
// periodic sync) asks before a queue pass. In this form it answers active
// when credentials are held and the backend client has a session, and
// unavailable otherwise; it neither provisions the backend account nor asks
// the backend whether the session is still valid. The full check (shared
// in-flight check, provisioning, rejected attempts, revoked accounts)
// replaces these three bodies and keeps their signatures.
#include "core/cloud/cloud_sync_service.h"

#include "core/cloud/cloud_sync_log.h"
#include "platform/clock.h"

QCoro::Task<CloudSessionState> CloudSyncService::startCloudSession(std::optional<QString> companyCode,
                                                                   QString email, QString password)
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
        CloudSyncLog::print(
            QStringLiteral("[CloudSync] signOut remoto non riuscito (sessione locale già chiusa): %1")
                .arg(QString::fromUtf8(error.what())));
    }
}
