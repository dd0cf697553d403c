// The currency of the company's country.
#include "core/company_settings/company_settings_providers.h"

#include "core/i18n/app_money.h"

QString companyCurrencyOf(const AsyncValue<std::optional<CompanyAttendanceSetting>> &settings)
{
    std::optional<QString> country;
    // hasValue() is false while the settings have not loaded, and the inner optional is empty for
    // a company without a row; both leave country unset.
    if (settings.hasValue() && settings.value()) {
        country = settings.value()->holidayCountryCode;
    }
    return currencyForCountry(country);
}
