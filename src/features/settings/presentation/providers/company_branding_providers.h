// The repositories of the company's report branding and certification
// badges. The rows they watch are read through companyBrandingProvider and
// companyCertificationsProvider (core/company_settings), the same queries.
#pragma once

#include "core/cloud/cloud_sync_service_provider.h"
#include "core/cloud/supabase_storage_service_provider.h"
#include "core/company_settings/company_settings_providers.h"
#include "core/database/app_database_provider.h"
#include "core/providers/providers.h"
#include "features/settings/data/company_branding_repository_impl.h"
#include "features/settings/data/company_certification_repository_impl.h"

#include <memory>

// Declared inline because a plain namespace-scope const would give each translation unit that
// includes this header its own provider object; this way they all share one. The lambda's explicit
// return type hands readers the interface, so only this definition names the implementation.
inline const Provider<std::shared_ptr<CompanyBrandingRepository>> companyBrandingRepositoryProvider(
    [](Ref ref) -> std::shared_ptr<CompanyBrandingRepository> {
        // The other providers are looked up when the lambda runs, not while this object is
        // constructed, so their initialization order across translation units does not matter
        // here.
        return std::make_shared<CompanyBrandingRepositoryImpl>(ref.watch(appDatabaseProvider),
                                                               ref.watch(cloudSyncServiceProvider),
                                                               ref.watch(supabaseStorageServiceProvider));
    },
    {.name = "companyBrandingRepositoryProvider"});

// Draws on the same three services as the branding repository but builds a separate object.
inline const Provider<std::shared_ptr<CompanyCertificationRepository>> companyCertificationRepositoryProvider(
    [](Ref ref) -> std::shared_ptr<CompanyCertificationRepository> {
        return std::make_shared<CompanyCertificationRepositoryImpl>(
            ref.watch(appDatabaseProvider), ref.watch(cloudSyncServiceProvider),
            ref.watch(supabaseStorageServiceProvider));
    },
    {.name = "companyCertificationRepositoryProvider"});
