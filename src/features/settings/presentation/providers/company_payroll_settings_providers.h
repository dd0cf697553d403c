// The provider of the payroll settings repository; the row itself, which the
// attendance review reads too, is companyPayrollSettingsProvider
// (core/company_settings).
#pragma once

#include "core/cloud/cloud_sync_service_provider.h"
#include "core/database/app_database_provider.h"
#include "core/providers/provider.h"
#include "features/settings/data/repositories/company_payroll_settings_repository_impl.h"

#include <memory>

inline const Provider<std::shared_ptr<CompanyPayrollSettingsRepository>>
    companyPayrollSettingsRepositoryProvider(
        [](Ref ref) -> std::shared_ptr<CompanyPayrollSettingsRepository> {
            return std::make_shared<CompanyPayrollSettingsRepositoryImpl>(
                ref.watch(appDatabaseProvider), ref.watch(cloudSyncServiceProvider));
        },
        {.name = "companyPayrollSettingsRepositoryProvider"});
