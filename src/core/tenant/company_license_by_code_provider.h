// The registry row of one company, by its code, followed through every write
// to company_licenses: none while the device has no row for it.
#pragma once

#include "core/database/app_database_provider.h"
#include "core/providers/providers.h"
#include "core/tenant/company_license_query.h"

#include <QString>

#include <optional>

inline const StreamProviderFamily<std::optional<CompanyLicense>, QString> companyLicenseByCodeProvider(
    [](Ref ref, const QString &companyCode) {
        return watchCompanyLicenseByCode(ref.watch(appDatabaseProvider), companyCode);
    },
    {.name = "companyLicenseByCodeProvider"});
