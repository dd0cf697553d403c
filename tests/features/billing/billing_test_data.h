// The issuer and the customer the billing screens' tests invoice: complete,
// with valid Italian tax ids.
#pragma once

#include "core/billing/billing_settings.h"
#include "core/billing/company_billing_profile.h"

#include <QDate>

namespace billing_test_data {

// Builds the two records that the billing tests start from, the issuer's settings and a customer's
// profile. Each call returns a new value, so a test can blank or change a field without touching
// another test. The year defaults to that of the real current date, so a test that pins its clock
// has to pass the year itself.
inline BillingSettings issuer(int numberYear = QDate::currentDate().year(),
                              const QString &numberFormat = QStringLiteral("{n}/{aaaa}"))
{
    BillingSettings settings;
    settings.legalName = QStringLiteral("Vantoro di Mario Rossi");
    settings.vatNumber = QStringLiteral("12345678903");
    settings.taxCode = QStringLiteral("RSSMRA85T10A562S");
    settings.address = QStringLiteral("Via Roma 1");
    settings.postalCode = QStringLiteral("20121");
    settings.city = QStringLiteral("Milano");
    settings.province = QStringLiteral("MI");
    settings.iban = QStringLiteral("IT60X0542811101000000123456");
    // Together with the default pattern, 7 in the year 2026 reads "7/2026".
    settings.nextNumber = 7;
    settings.numberYear = numberYear;
    settings.numberFormat = numberFormat;
    return settings;
}

// The company ACME, reached through its recipient code.
inline CompanyBillingProfile customer()
{
    CompanyBillingProfile profile;
    profile.companyCode = QStringLiteral("ACME");
    profile.legalName = QStringLiteral("Acme Disinfestazioni S.r.l.");
    profile.vatNumber = QStringLiteral("00743110157");
    profile.address = QStringLiteral("Corso Italia 22");
    profile.postalCode = QStringLiteral("10121");
    profile.city = QStringLiteral("Torino");
    profile.province = QStringLiteral("TO");
    // Seven characters, so the profile passes the recipient check although no certified e-mail is
    // set.
    profile.sdiCode = QStringLiteral("ABC1234");
    return profile;
}

} // namespace billing_test_data
