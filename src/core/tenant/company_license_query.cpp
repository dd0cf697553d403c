/*
 * Turns a select on the company code into a stream of one optional row, which emits none when
 * nothing matches.
 */
#include "core/tenant/company_license_query.h"

Stream<std::optional<CompanyLicense>> watchCompanyLicenseByCode(const std::shared_ptr<AppDatabase> &database,
                                                                const QString &companyCode)
{
    const CompanyLicensesTable t;
    auto query = database->select(t);
    query.where(t.companyCode.equals(companyCode));
    return query.watchSingleOrNull();
}
