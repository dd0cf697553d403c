// The company settings that other features read: the attendance settings row
// (geofence and holiday country), the payroll settings row (premium
// percentages), the company's currency, and the read side of its report
// branding row and certification badges. Each follows the signed-in company
// (the sample company while nobody is signed in).
#pragma once

#include "core/company_settings/product_authorization_scheme.h"
#include "core/database/app_database_provider.h"
#include "core/providers/providers.h"
#include "core/session/session_providers.h"

#include <QString>

#include <optional>

// A company's row of a per-company settings table, watched; none while the
// company has none. The settings repositories watch their rows with it too.
template <typename Table>
auto watchCompanyRowOf(const std::shared_ptr<AppDatabase> &database, const QString &companyCode)
{
    const Table t;
    auto query = database->select(t);
    query.where(t.companyCode.equals(companyCode));
    return query.watchSingleOrNull();
}

// The signed-in company's row of a per-company settings table, watched.
template <typename Table> auto watchCompanyRow(Ref ref)
{
    const auto database = ref.watch(appDatabaseProvider);
    return watchCompanyRowOf<Table>(database, ref.watch(currentCompanyCodeProvider));
}

// The company's certification badges, newest first, watched.
inline Stream<QList<CompanyCertification>> watchCompanyCertifications(const std::shared_ptr<AppDatabase> &database,
                                                                      const QString &companyCode)
{
    const CompanyCertificationsTable t;
    auto query = database->select(t);
    query.where(t.companyCode.equals(companyCode)).orderBy({t.uploadedAt.desc(), t.id.desc()});
    return query.watch();
}

// The company's attendance settings row, or none while it has none.
inline const StreamProvider<std::optional<CompanyAttendanceSetting>> companyAttendanceSettingsProvider(
    [](Ref ref) { return watchCompanyRow<CompanyAttendanceSettingsTable>(ref); },
    {.name = "companyAttendanceSettingsProvider"});

// The company's payroll settings row, or none while it has none.
inline const StreamProvider<std::optional<CompanyPayrollSetting>> companyPayrollSettingsProvider(
    [](Ref ref) { return watchCompanyRow<CompanyPayrollSettingsTable>(ref); },
    {.name = "companyPayrollSettingsProvider"});

// The currency of the country of the attendance settings row: "EUR" without a
// row (also while it loads), for an empty country and for a country without a
// currency of its own.
QString companyCurrencyOf(const AsyncValue<std::optional<CompanyAttendanceSetting>> &settings);

inline const Provider<QString> companyCurrencyProvider(
    [](Ref ref) { return companyCurrencyOf(ref.watch(companyAttendanceSettingsProvider)); },
    {.name = "companyCurrencyProvider"});

// The scheme of the country of the attendance settings row: italianPmc
// without a row (also while it loads).
inline const Provider<ProductAuthorizationScheme> productAuthorizationSchemeProvider(
    [](Ref ref) {
        const AsyncValue<std::optional<CompanyAttendanceSetting>> settings =
            ref.watch(companyAttendanceSettingsProvider);
        std::optional<QString> country;
        if (settings.hasValue() && settings.value()) {
            country = settings.value()->holidayCountryCode;
        }
        return productAuthorizationSchemeForCountry(country);
    },
    {.name = "productAuthorizationSchemeProvider"});

// The company's branding row, or none while it has none.
inline const StreamProvider<std::optional<CompanyBrandingSetting>> companyBrandingProvider(
    [](Ref ref) { return watchCompanyRow<CompanyBrandingSettingsTable>(ref); },
    {.name = "companyBrandingProvider"});

// The company's certification badges, newest first.
inline const StreamProvider<QList<CompanyCertification>> companyCertificationsProvider(
    [](Ref ref) {
        const auto database = ref.watch(appDatabaseProvider);
        return watchCompanyCertifications(database, ref.watch(currentCompanyCodeProvider));
    },
    {.name = "companyCertificationsProvider"});
