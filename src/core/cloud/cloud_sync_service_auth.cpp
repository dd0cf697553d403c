// Backend sign-in of CloudSyncService: the credentials held from the
// program's sign-in to its sign-out, the provisioning of the user's backend
// account, and the check that tells an active backend session from an
// unreachable backend and from a revoked account.
//
// Not here: who the user is (the program's own sign-in decides that, before
// startCloudSession) and what runs once the session is active (push queue,
// deletion queue, pulls).
//
// The password lives in _credentials only, from startCloudSession to
// signOutCloud; it is never written to a log line or to a file (the backend
// client persists its tokens, not the password).
#include "core/cloud/cloud_sync_service.h"

#include "core/cloud/cloud_sync_log.h"
#include "core/diagnostics/uncaught_errors.h"
#include "platform/clock.h"

#include <QCryptographicHash>

namespace {

const QString kProvisionFunction = QStringLiteral("provision-user");
const QString kSessionValidProcedure = QStringLiteral("current_session_is_valid");
// The backend's code for a procedure it does not have.
const QString kUnknownProcedureCode = QStringLiteral("PGRST202");

void log(const QString &line)
{
    CloudSyncLog::print(line);
}

// The fingerprint of one provisioning attempt: the session key and the
// password it was made with.
QByteArray attemptDigest(const QString &sessionKey, const QString &password)
{
    return QCryptographicHash::hash((sessionKey + QLatin1Char('|') + password).toUtf8(),
                                    QCryptographicHash::Sha256);
}

// The outcome of a provisioning that the backend answered with an HTTP
// status other than 200.
ProvisionOutcome outcomeOfStatus(int status)
{
    log(QStringLiteral("[CloudSync] provision-user ha risposto status=%1").arg(status));
    switch (status) {
    case 401:
        return ProvisionOutcome::rejected;
    case 429:
        return ProvisionOutcome::rateLimited;
    default:
        return ProvisionOutcome::unavailable;
    }
}

bool hasCompanyCode(const std::optional<QString> &companyCode)
{
    return companyCode && !companyCode->trimmed().isEmpty();
}

} // namespace

QString CloudSyncService::_sessionKeyFor(const std::optional<QString> &companyCode, const QString &email)
{
    const QString company = companyCode ? companyCode->trimmed().toUpper() : QString();
    return company + QLatin1Char('|') + email.trimmed().toLower();
}

QCoro::Task<CloudSessionState> CloudSyncService::startCloudSession(std::optional<QString> companyCode,
                                                                   QString email, QString password)
{
    const auto self = shared_from_this();
    if (_sessionKey != _sessionKeyFor(companyCode, email)) {
        // Another user, or no backend sign-in yet: start from a clean slate.
        co_await signOutCloud();
    }
    _credentials = Credentials{std::move(companyCode), std::move(email), std::move(password)};
    _lastRejectedAttempt.reset();
    _wasActiveSinceSignIn = false;
    co_return co_await ensureCloudSession();
}

QCoro::Task<CloudSessionState> CloudSyncService::ensureCloudSession()
{
    const auto self = shared_from_this();
    std::shared_ptr<EnsureCheck> check = _ensureInFlight;
    if (!check) {
        check = std::make_shared<EnsureCheck>();
        _ensureInFlight = check;
        // The check runs on its own, so that no caller going away can leave
        // the others waiting; it may end before this line returns.
        UncaughtErrors::runDetached(_runEnsureCheck(check));
    }
    co_await check->done.wait();
    if (check->error) {
        std::rethrow_exception(check->error);
    }
    co_return check->state;
}

QCoro::Task<void> CloudSyncService::_runEnsureCheck(std::shared_ptr<EnsureCheck> check)
{
    const auto self = shared_from_this();
    try {
        check->state = co_await _ensureCloudSession();
    } catch (...) {
        check->error = std::current_exception();
    }
    // Cleared before the waiters resume, so that one of them asking again
    // starts a new check instead of joining this finished one.
    if (_ensureInFlight == check) {
        _ensureInFlight.reset();
    }
    check->done.finish();
}

QCoro::Task<CloudSessionState> CloudSyncService::_ensureCloudSession()
{
    const auto self = shared_from_this();
    if (!_credentials) {
        co_return CloudSessionState::unavailable;
    }
    // The check works with the credentials held when it starts; a sign-out
    // meanwhile makes its answer unavailable and leaves the state alone.
    const Credentials credentials = *_credentials;
    const quint64 signOutsBefore = _signOutCount;
    const QString key = _sessionKeyFor(credentials.companyCode, credentials.email);

    if (_sessionKey == key && _client->currentSession()) {
        const std::optional<bool> valid = co_await _isCurrentSessionValid();
        if (!valid || _signOutCount != signOutsBefore) {
            co_return CloudSessionState::unavailable;
        }
        if (*valid) {
            _wasActiveSinceSignIn = true;
            co_return CloudSessionState::active;
        }
    }

    const QByteArray attempt = attemptDigest(key, credentials.password);
    if (_lastRejectedAttempt != attempt) {
        const ProvisionOutcome outcome = co_await provisionSupabaseAuthAccount(
            credentials.companyCode, credentials.email, credentials.password);
        if (_signOutCount != signOutsBefore) {
            co_return CloudSessionState::unavailable;
        }
        switch (outcome) {
        case ProvisionOutcome::ok:
            _wasActiveSinceSignIn = true;
            co_return CloudSessionState::active;
        case ProvisionOutcome::rateLimited:
        case ProvisionOutcome::unavailable:
            // Nothing remembered: the next check provisions again.
            co_return CloudSessionState::unavailable;
        case ProvisionOutcome::rejected:
            // Not sent again until the credentials change.
            _lastRejectedAttempt = attempt;
            break;
        }
    }
    co_return _wasActiveSinceSignIn ? CloudSessionState::revoked : CloudSessionState::unavailable;
}

QCoro::Task<std::optional<bool>> CloudSyncService::_isCurrentSessionValid()
{
    const auto self = shared_from_this();
    try {
        const QJsonValue answer = co_await _client->rpc(kSessionValidProcedure);
        co_return answer.isBool() && answer.toBool();
    } catch (const ServerRefusalError &error) {
        if (error.code() == kUnknownProcedureCode) {
            // A backend without the procedure cannot tell: the session stands.
            co_return true;
        }
        log(QStringLiteral("[CloudSync] Verifica validità sessione respinta: %1").arg(error.message()));
        co_return false;
    } catch (const BackendError &error) {
        log(QStringLiteral(
                "[CloudSync] Verifica validità sessione non riuscita (probabile assenza di rete): %1")
                .arg(error.text()));
        co_return std::nullopt;
    }
}

QCoro::Task<ProvisionOutcome>
CloudSyncService::provisionSupabaseAuthAccount(std::optional<QString> companyCode, QString email,
                                               QString password)
{
    const auto self = shared_from_this();
    const quint64 signOutsBefore = _signOutCount;

    QJsonObject body;
    body.insert(QStringLiteral("email"), email);
    body.insert(QStringLiteral("password"), password);
    if (hasCompanyCode(companyCode)) {
        body.insert(QStringLiteral("companyCode"), *companyCode);
    }

    std::optional<FunctionResponse> response;
    std::optional<int> refusedStatus;
    try {
        response = co_await _client->invokeFunction(kProvisionFunction, body);
    } catch (const FunctionCallError &error) {
        refusedStatus = error.status();
    } catch (const ServerRefusalError &error) {
        refusedStatus = error.status();
    } catch (const NoAnswerError &error) {
        log(QStringLiteral("[CloudSync] provision-user non raggiungibile (probabile assenza di rete): %1")
                .arg(error.text()));
        co_return ProvisionOutcome::unavailable;
    }
    if (refusedStatus) {
        co_return outcomeOfStatus(*refusedStatus);
    }
    if (response->status != 200) {
        co_return outcomeOfStatus(response->status);
    }
    const QString authEmail = response->data.isObject()
                                  ? response->data.toObject().value(QStringLiteral("authEmail")).toString()
                                  : QString();
    if (authEmail.isEmpty()) {
        log(QStringLiteral(
            "[CloudSync] provision-user non ha restituito authEmail: Edge Function non aggiornata?"));
        co_return ProvisionOutcome::unavailable;
    }
    if (_signOutCount != signOutsBefore) {
        // The user signed out while the account was being provisioned.
        co_return ProvisionOutcome::unavailable;
    }

    try {
        co_await _client->signInWithPassword(authEmail, password);
    } catch (const BackendError &error) {
        log(QStringLiteral("[CloudSync] signInWithPassword fallito dopo provisioning riuscito: %1")
                .arg(error.text()));
        co_return ProvisionOutcome::unavailable;
    }
    if (_signOutCount != signOutsBefore) {
        // A sign-out overtook this sign-in: it wins, and no backend session
        // is left behind for a user who is gone.
        try {
            co_await _client->signOut();
        } catch (const std::exception &) {
            // The local session is gone already; the server's copy expires.
        }
        co_return ProvisionOutcome::unavailable;
    }
    log(QStringLiteral("[CloudSync] Sessione Supabase Auth stabilita."));
    _sessionKey = _sessionKeyFor(companyCode, email);
    co_return ProvisionOutcome::ok;
}

QCoro::Task<bool> CloudSyncService::refreshSessionAfterPasswordChange(QString newPassword)
{
    const auto self = shared_from_this();
    if (!_credentials) {
        co_return false;
    }
    const Credentials held = *_credentials;
    const ProvisionOutcome outcome =
        co_await provisionSupabaseAuthAccount(held.companyCode, held.email, newPassword);
    // An ok outcome means no sign-out came meanwhile, so the credentials are
    // still held; on anything else they stay as they were.
    if (outcome != ProvisionOutcome::ok || !_credentials) {
        co_return false;
    }
    _credentials->password = newPassword;
    _lastRejectedAttempt.reset();
    co_return true;
}

QCoro::Task<bool> CloudSyncService::canReachCloudAsCurrentUser()
{
    const auto self = shared_from_this();
    co_return co_await ensureCloudSession() == CloudSessionState::active;
}

QCoro::Task<void> CloudSyncService::signOutCloud()
{
    const auto self = shared_from_this();
    ++_signOutCount;
    _sessionKey.reset();
    _credentials.reset();
    // Stopped, not destroyed: the sign-out may come from inside the quick
    // retry's own firing.
    if (_quickRetryTimer) {
        _quickRetryTimer->stop();
    }
    _quickRetryAttempt = 0;
    try {
        co_await _client->signOut();
    } catch (const std::exception &error) {
        log(QStringLiteral("[CloudSync] signOut remoto non riuscito (sessione locale già chiusa): %1")
                .arg(QString::fromUtf8(error.what())));
    }
}
