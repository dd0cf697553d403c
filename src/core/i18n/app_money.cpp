// Currency formats and the currency of a country, over ICU.
#include "core/i18n/app_money.h"

#include <QSet>
#include <QStringList>

#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/ucurr.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

// Builds ICU currency formatters for a locale and finds the usual currency of a country. An
// AppMoney validates its code and creates its formatter once, in the constructor, and each call of
// format reuses it. The country lookup is independent of that: it answers euro countries from a
// fixed set and otherwise searches the sorted locale names for one ending in the country, whose
// default currency it asks from ICU.
icu::number::LocalizedNumberFormatter currencyFormatter(const QString &localeName,
                                                        const QString &currencyCode)
{
    // ICU reads three code units from the bare pointer passed below, so the length must be checked
    // first. isLetter also accepts letters such as "é", hence the ASCII limit. Only the form is
    // checked, not whether such a currency exists.
    const bool valid =
        currencyCode.size() == 3 && std::all_of(currencyCode.cbegin(), currencyCode.cend(),
                                                [](QChar c) { return c.isLetter() && c.unicode() < 128; });
    if (!valid) {
        throw std::invalid_argument("not a currency code: " + currencyCode.toStdString());
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::CurrencyUnit unit(reinterpret_cast<const char16_t *>(currencyCode.toUpper().utf16()), status);
    if (U_FAILURE(status)) {
        throw std::invalid_argument("not a currency code: " + currencyCode.toStdString());
    }
    return icu::number::NumberFormatter::withLocale(icu::Locale(localeName.toLatin1().constData()))
        .unit(unit);
}

// The names of the locale data's number locales that are a language and a
// country ("de_CH"), sorted by name.
const std::vector<QString> &languageCountryLocales()
{
    static const std::vector<QString> names = [] {
        std::vector<QString> result;
        int32_t count = 0;
        // The array belongs to ICU and must not be deleted.
        const icu::Locale *locales = icu::NumberFormat::getAvailableLocales(count);
        for (int32_t i = 0; i < count; ++i) {
            const QString name = QString::fromLatin1(locales[i].getName());
            // Keeps "de_CH" and drops "de" and "zh_Hans_CN".
            if (name.count(QLatin1Char('_')) == 1) {
                result.push_back(name);
            }
        }
        // The country lookup takes the first match, so sorting makes its choice independent of
        // ICU's order: "de_CH" comes before "fr_CH".
        std::sort(result.begin(), result.end());
        return result;
    }();
    return names;
}

std::optional<QString> defaultCurrencyOf(const QString &localeName)
{
    UErrorCode status = U_ZERO_ERROR;
    // Three letters and the terminating zero.
    char16_t buffer[4] = {};
    const int32_t length = ucurr_forLocale(localeName.toLatin1().constData(), buffer, 4, &status);
    if (U_FAILURE(status) || length != 3) {
        return std::nullopt;
    }
    return QString::fromUtf16(buffer, length);
}

} // namespace

AppMoney::AppMoney(const QString &localeName, const QString &currencyCode)
    : m_localeName(localeName), m_currencyCode(currencyCode.toUpper()),
      m_formatter(currencyFormatter(localeName, currencyCode))
{
}

QString AppMoney::format(double amount) const
{
    // One status serves both calls: ICU functions do nothing when it already holds a failure, so a
    // single check at the end is enough.
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text = m_formatter.formatDouble(amount, status).toString(status);
    if (U_FAILURE(status)) {
        throw std::runtime_error(std::string("currency format failed: ") + u_errorName(status));
    }
    // The length is passed because ICU's buffer need not end in a zero; QString copies the text
    // before the local one is destroyed.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

QString currencyForCountry(const std::optional<QString> &countryCode)
{
    static const QSet<QString> euroCountries = [] {
        const QStringList codes =
            QStringLiteral("AT BE BG HR CY EE FI FR DE GR IE IT LV LT LU MT NL PT SK SI ES AD "
                           "MC SM VA ME XK")
                .split(QLatin1Char(' '));
        return QSet<QString>(codes.cbegin(), codes.cend());
    }();
    const QString euro = QStringLiteral("EUR");
    const QString country = countryCode.value_or(QString()).trimmed().toUpper();
    if (country.size() != 2) {
        return euro;
    }
    if (euroCountries.contains(country)) {
        return euro;
    }
    const QString suffix = QLatin1Char('_') + country;
    for (const QString &name : languageCountryLocales()) {
        if (name.endsWith(suffix)) {
            // The first matching locale decides, even when it has no currency; later ones are not
            // tried. "ch" becomes "_CH", which finds a name such as "de_CH" and gives "CHF".
            return defaultCurrencyOf(name).value_or(euro);
        }
    }
    return euro;
}
