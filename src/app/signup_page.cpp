// The sign-up page's actions over the program's services.
#include "app/signup_page.h"

#include "core/cloud/cloud_sync_service_provider.h"
#include "core/cloud/supabase_storage_service_provider.h"
#include "core/database/app_database_provider.h"
#include "core/diagnostics/uncaught_errors.h"
#include "features/auth/data/cloud_sync_after_sign_in.h"
#include "features/auth/data/sign_in_service.h"
#include "features/settings/presentation/widgets/country_picker_dialog_model.h"
#include "features/signup/presentation/providers/subscription_service_provider.h"

// As in the methods below, the service is read on each call, so the actions never keep an old one.
QCoro::Task<PublicCatalog> ServiceSignupActions::publicCatalog()
{
    // The service is held across the wait; this object is not touched after it.
    std::shared_ptr<SubscriptionService> service = m_container.read(subscriptionServiceProvider);
    PublicCatalog catalog = co_await service->publicCatalog();
    co_return catalog;
}

QCoro::Task<SignupResult> ServiceSignupActions::startTrial(TrialSignup signup)
{
    std::shared_ptr<SubscriptionService> service = m_container.read(subscriptionServiceProvider);
    // The form is moved into the service; nothing here reads it afterwards.
    SignupResult result = co_await service->startTrial(std::move(signup));
    co_return result;
}

QCoro::Task<SignupResult> ServiceSignupActions::confirmTrial(QString verificationId, QString code)
{
    std::shared_ptr<SubscriptionService> service = m_container.read(subscriptionServiceProvider);
    // Both values are passed on unchecked, and the service's result is returned as it is, refusals
    // included.
    SignupResult result = co_await service->confirmTrial(std::move(verificationId), std::move(code));
    co_return result;
}

QCoro::Task<AppSession> ServiceSignupActions::authenticate(QString companyCode, QString email,
                                                           QString password)
{
    auto database = m_container.read(appDatabaseProvider);
    auto cloud = m_container.read(cloudSyncServiceProvider);
    // The leading :: selects the free function. Inside the class the plain name finds this
    // three-argument member, which hides the free one, and the call would not compile.
    AppSession session = co_await ::authenticate(
        std::move(database), std::move(cloud), std::move(companyCode), std::move(email), std::move(password));
    co_return session;
}

// Returns without waiting for the synchronisation, so the caller cannot learn its outcome from
// here.
void ServiceSignupActions::startCloudSyncAfterSignIn(QString email, QString password, AppSession session)
{
    // The providers are read now, while this object is certain to exist, and the detached task
    // receives the services themselves. The :: is needed here for the same reason as in
    // authenticate.
    UncaughtErrors::runDetached(::startCloudSyncAfterSignIn(
        m_container.read(cloudSyncServiceProvider), m_container.read(appDatabaseProvider), std::move(email),
        std::move(password), std::move(session), m_container.read(supabaseStorageServiceProvider)));
}

// Not a coroutine itself: it hands back the dialog's own task, so no frame of this method stays
// behind while the user chooses.
QCoro::Task<std::optional<Country>> ServiceSignupActions::chooseCountry(QQuickItem *context,
                                                                        QString languageCode)
{
    return showCountryPickerDialog(context, m_localizer, std::move(languageCode));
}

// The actions are shared with the view model and keep references to the same container and
// localizer, so both must outlast it.
SignupViewModel *createSignupViewModel(ProviderContainer &container, Localizer &localizer, QObject *parent)
{
    return new SignupViewModel(container, localizer,
                               std::make_shared<ServiceSignupActions>(container, localizer), parent);
}
