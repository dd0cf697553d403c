/*
 * Wires the sample-data service to the program's providers. Each dependency is a function that
 * reads its provider when the service calls it, so building the service opens neither the database
 * nor the backend. The functions share one pointer to the container and hold no repository of
 * their own between calls.
 */
#include "app/demo_data.h"

#include "core/cloud/cloud_sync_service_provider.h"
#include "core/company_lists/company_list_providers.h"
#include "core/database/app_database_provider.h"
#include "core/i18n/language_providers.h"
#include "features/office/presentation/providers/office_repository_providers.h"
#include "features/signup/data/demo_data_service_impl.h"
#include "features/signup/presentation/providers/subscription_service_provider.h"
#include "l10n/app_localizations_delegate.h"
#include "l10n/generated/app_localizations.h"

std::shared_ptr<DemoDataService> createDemoDataService(ProviderContainer &container)
{
    // A pointer is captured by value. Capturing the parameter by reference would work the same
    // way, and both rely on the container still existing at each call.
    ProviderContainer *c = &container;
    DemoDataDependencies deps;
    deps.database = [c] { return c->read(appDatabaseProvider); };
    deps.clients = [c] { return c->read(clientRepositoryProvider); };
    deps.articles = [c] { return c->read(articleRepositoryProvider); };
    deps.interventions = [c] { return c->read(officeInterventionRepositoryProvider); };
    deps.claim = [c]() -> QCoro::Task<bool> {
        // The local shared pointer keeps the service alive while the coroutine is suspended.
        const std::shared_ptr<SubscriptionService> service = c->read(subscriptionServiceProvider);
        co_return co_await service->claimDemoSeeding();
    };
    deps.setRows = [c](std::optional<QJsonObject> rows) -> QCoro::Task<void> {
        const std::shared_ptr<SubscriptionService> service = c->read(subscriptionServiceProvider);
        co_await service->setDemoRows(std::move(rows));
    };
    deps.refreshLicense = [c](QString companyCode) -> QCoro::Task<void> {
        const std::shared_ptr<CloudSyncService> cloud = c->read(cloudSyncServiceProvider);
        // The database is read at call time, like the cloud service above.
        co_await cloud->refreshLicense(c->read(appDatabaseProvider), std::move(companyCode));
    };
    // The language is looked up on each call, so a change of language applies to the next text
    // asked for.
    deps.catalogue = [c] { return lookupAppLocalizations(c->read(effectiveLanguageProvider).code()); };
    return std::make_shared<DemoDataServiceImpl>(std::move(deps));
}

void installDemoDataService(ProviderContainer &container)
{
    if (!container.read(demoDataServiceProvider)) {
        container.notifier(demoDataServiceProvider).setState(createDemoDataService(container));
    }
}
