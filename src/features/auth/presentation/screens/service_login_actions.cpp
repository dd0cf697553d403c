// The login screen's actions over the sign-in service.
#include "features/auth/presentation/screens/service_login_actions.h"

#include "core/cloud/cloud_sync_service_provider.h"
#include "core/cloud/supabase_storage_service_provider.h"
#include "core/database/app_database_provider.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/session/credential_storage.h"
#include "features/auth/data/cloud_sync_after_sign_in.h"
#include "features/auth/data/sign_in_service.h"
#include "features/auth/domain/sign_in_exceptions.h"

QCoro::Task<SignInResult> ServiceLoginActions::signIn(std::optional<QString> companyCode, QString email,
                                                      QString password)
{
    // Read before the first suspension: this object is not touched after it.
    auto database = m_container.read(appDatabaseProvider);
    auto cloud = m_container.read(cloudSyncServiceProvider);
    // Only a starting value that the declaration needs: the sign-in or one of the handlers below
    // replaces it before it is returned. Any other exception leaves the coroutine and reaches
    // whoever awaits it.
    SignInResult result = SignInFailure::invalidCredentials;
    try {
        result = co_await authenticate(std::move(database), std::move(cloud), std::move(companyCode),
                                       std::move(email), std::move(password));
    } catch (const InvalidCredentialsException &) {
        result = SignInFailure::invalidCredentials;
    } catch (const TooManyLoginAttemptsException &) {
        result = SignInFailure::tooManyAttempts;
    } catch (const CloudVerificationUnavailableException &) {
        result = SignInFailure::accountNotOnDevice;
    }
    co_return result;
}

QCoro::Task<std::optional<RememberedLogin>> ServiceLoginActions::loadRemembered()
{
    // The temporary storage object lives until the end of this full expression, so it is still
    // there when the load resumes.
    std::optional<RememberedLogin> remembered = co_await CredentialStorage().load();
    co_return remembered;
}

void ServiceLoginActions::remember(QString companyCode, QString email, QString password)
{
    // Returns without waiting for the write, so the caller cannot learn from this call whether the
    // credentials were stored.
    UncaughtErrors::runDetached(
        CredentialStorage().save(std::move(companyCode), std::move(email), std::move(password)));
}

void ServiceLoginActions::forget()
{
    UncaughtErrors::runDetached(CredentialStorage().clear());
}

void ServiceLoginActions::startCloudSyncAfterSignIn(QString email, QString password, AppSession session)
{
    // The leading :: picks the free function; without it the name would find this three-argument
    // method. The services are read while the arguments are built, so the synchronisation keeps
    // those current at this moment, even if a provider is rebuilt while it runs.
    UncaughtErrors::runDetached(::startCloudSyncAfterSignIn(
        m_container.read(cloudSyncServiceProvider), m_container.read(appDatabaseProvider), std::move(email),
        std::move(password), std::move(session), m_container.read(supabaseStorageServiceProvider)));
}
