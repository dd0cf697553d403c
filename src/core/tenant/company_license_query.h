// The one query of a company's registry row by its code, shared by the
// registry repository and the providers that follow a company's row.
#pragma once

#include "core/database/app_database.h"
#include "core/utils/stream.h"

#include <QString>

#include <memory>
#include <optional>

// The row whose company_code equals the code exactly (no case folding),
// followed through every write to company_licenses; none while no such row
// exists.
Stream<std::optional<CompanyLicense>> watchCompanyLicenseByCode(const std::shared_ptr<AppDatabase> &database,
                                                                const QString &companyCode);
