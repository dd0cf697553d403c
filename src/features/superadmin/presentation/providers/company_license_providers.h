// The providers of the company registry: the repository over the one
// database and the cloud sync (both watched, so the repository is built
// again if either is), the operator's list of every company, and the
// actions the operator's screens call. Every role's own company row comes
// from companyLicenseByCodeProvider (core/tenant), which runs the query of
// watchByCompanyCode.
#pragma once

#include "core/cloud/cloud_sync_service_provider.h"
#include "core/database/app_database_provider.h"
#include "core/providers/providers.h"
#include "features/superadmin/data/repositories/company_license_repository_impl.h"
#include "features/superadmin/presentation/providers/license_actions_controller.h"

#include <memory>

inline const Provider<std::shared_ptr<CompanyLicenseRepository>> companyLicenseRepositoryProvider(
    [](Ref ref) -> std::shared_ptr<CompanyLicenseRepository> {
        return std::make_shared<CompanyLicenseRepositoryImpl>(ref.watch(appDatabaseProvider),
                                                              ref.watch(cloudSyncServiceProvider));
    },
    {.name = "companyLicenseRepositoryProvider"});

// Every company row, by name in plain text order.
inline const StreamProvider<QList<CompanyLicense>>
    companyLicensesProvider([](Ref ref) { return ref.watch(companyLicenseRepositoryProvider)->watchAll(); },
                            {.name = "companyLicensesProvider"});

inline const Provider<std::shared_ptr<LicenseActionsController>> licenseActionsControllerProvider(
    [](Ref ref) {
        return std::make_shared<LicenseActionsController>(ref.watch(companyLicenseRepositoryProvider));
    },
    {.name = "licenseActionsControllerProvider"});
