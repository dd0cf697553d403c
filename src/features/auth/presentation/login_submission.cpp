// One sign-in after another: the busy flag, authenticate, and what follows a
// successful sign-in.
#include "features/auth/presentation/login_submission.h"

#include "core/cloud/cloud_sync_service_provider.h"
#include "core/cloud/supabase_storage_service_provider.h"
#include "core/database/app_database_provider.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/session/session_providers.h"
#include "features/auth/data/cloud_sync_after_sign_in.h"
#include "features/auth/data/credential_storage.h"
#include "features/auth/data/sign_in_service.h"
#include "features/auth/domain/operator_account.h"
#include "features/auth/domain/sign_in_exceptions.h"

// Runs one sign-in at a time for a screen that may disappear meanwhile. The state is shared
// between the LoginSubmission object and the running coroutine, so either can end first. submit
// refuses while busy is set; otherwise runSubmission sets it, awaits authenticate, turns refusals
// into results and, if the screen is still alive, changes the session before starting the detached
// work.
struct LoginSubmission::State {
    ProviderContainer *container;
    bool alive = true;
    bool busy = false;
    std::function<void()> onBusyChanged;

    void setBusy(bool value)
    {
        if (busy == value) {
            return;
        }
        busy = value;
        // busy is kept correct even after the screen has gone, but the callback may refer to that
        // screen and is then left out.
        if (alive && onBusyChanged) {
            onBusyChanged();
        }
    }
};

namespace {

using Result = LoginSubmission::Result;

// Clears busy however the submission ends.
struct BusyScope {
    std::shared_ptr<LoginSubmission::State> state;
    explicit BusyScope(std::shared_ptr<LoginSubmission::State> s) : state(std::move(s))
    {
        state->setBusy(true);
    }
    ~BusyScope() { state->setBusy(false); }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;
};

QCoro::Task<Result> runSubmission(std::shared_ptr<LoginSubmission::State> state,
                                  LoginSubmission::Request request)
{
    // Declared first, so it is destroyed after the other locals. It clears busy on every co_return
    // and also when an unexpected exception leaves the coroutine.
    const BusyScope busy(state);
    ProviderContainer &container = *state->container;
    const bool isOperator = OperatorAccount::isOperatorEmail(request.email);
    const auto database = container.read(appDatabaseProvider);
    const auto cloud = container.read(cloudSyncServiceProvider);
    const auto storage = container.read(supabaseStorageServiceProvider);

    // The operator signs in without a company code.
    std::optional<QString> companyCode;
    if (!isOperator) {
        companyCode = request.companyCode;
    }
    AppSession session;
    try {
        session = co_await authenticate(database, cloud, companyCode, request.email, request.password);
    } catch (const InvalidCredentialsException &) {
        co_return Result::invalidCredentials;
    } catch (const TooManyLoginAttemptsException &) {
        co_return Result::tooManyAttempts;
    } catch (const CloudVerificationUnavailableException &) {
        co_return Result::accountNotOnDevice;
    }
    // Stands before the first lasting effect: with the screen gone, neither the session nor the
    // remembered credentials change.
    if (!state->alive) {
        co_return Result::screenGone;
    }
    container.notifier(sessionProvider).setState(session);
    CredentialStorage credentials;
    // The operator's credentials are never saved; signing in as operator clears those remembered
    // earlier.
    if (request.rememberCredentials && !isOperator) {
        UncaughtErrors::runDetached(credentials.save(request.companyCode, request.email, request.password));
    } else {
        UncaughtErrors::runDetached(credentials.clear());
    }
    UncaughtErrors::runDetached(
        startCloudSyncAfterSignIn(cloud, database, request.email, request.password, session, storage));
    co_return Result::signedIn;
}

} // namespace

LoginSubmission::LoginSubmission(ProviderContainer &container) : m_state(std::make_shared<State>())
{
    m_state->container = &container;
}

LoginSubmission::~LoginSubmission()
{
    // Only marks the state; a running submission holds its own reference and sees the mark after
    // its wait.
    m_state->alive = false;
}

bool LoginSubmission::isBusy() const
{
    return m_state->busy;
}

void LoginSubmission::setOnBusyChanged(std::function<void()> onBusyChanged)
{
    m_state->onBusyChanged = std::move(onBusyChanged);
}

QCoro::Task<LoginSubmission::Result> LoginSubmission::submit(Request request)
{
    // A QCoro task starts running as soon as it is called, so busy is already set when submit
    // first suspends, and a second call ends here.
    if (m_state->busy) {
        co_return Result::ignored;
    }
    co_return co_await runSubmission(m_state, std::move(request));
}
