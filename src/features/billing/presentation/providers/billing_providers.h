// The one BillingService of the process, and the reads the billing screens
// watch: the items waiting to be invoiced (of every company; empty while the
// backend cannot be reached) and a company's billing profile.
#pragma once

#include "core/cloud/supabase_client_provider.h"
#include "core/providers/providers.h"
#include "features/billing/data/billing_service.h"

#include <memory>

inline const Provider<std::shared_ptr<BillingService>> billingServiceProvider(
    [](Ref ref) { return std::make_shared<BillingService>(ref.watch(supabaseClientProvider).value()); },
    {.name = "billingServiceProvider"});

inline const FutureProvider<QList<BillingItem>> pendingBillingItemsProvider(
    [](Ref ref) -> QCoro::Task<QList<BillingItem>> {
        const std::shared_ptr<BillingService> service = ref.watch(billingServiceProvider);
        try {
            const std::optional<QString> everyCompany = std::nullopt;
            QList<BillingItem> items = co_await service->pendingItems(everyCompany);
            co_return items;
        } catch (const SubscriptionError &) {
            co_return QList<BillingItem>();
        }
    },
    {.name = "pendingBillingItemsProvider", .autoDispose = true});

inline const FutureProviderFamily<std::optional<CompanyBillingProfile>, QString>
    companyBillingProfileProvider(
        [](Ref ref, const QString &companyCode) -> QCoro::Task<std::optional<CompanyBillingProfile>> {
            const std::shared_ptr<BillingService> service = ref.watch(billingServiceProvider);
            const QString code = companyCode;
            std::optional<CompanyBillingProfile> profile = co_await service->profile(code);
            co_return profile;
        },
        {.name = "companyBillingProfileProvider", .autoDispose = true});
