// Amounts in six currencies and several languages, the currency of a
// country, and durations.
#include "core/i18n/app_money.h"
#include "core/i18n/format_duration.h"

#include "l10n/app_localizations_delegate.h"
#include "l10n/generated/app_localizations.h"
#include "l10n/qstring_printer.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(AppMoneyTest, CurrencySymbolDecimalsAndPatternOfTheLocale)
{
    // CLDR's patterns: the grouping, decimal mark, symbol and its place are
    // the locale's; the decimals are the currency's. "\u00a0" and "\u202f"
    // are the no-break spaces CLDR puts between number and symbol.
    const struct {
        const char *locale;
        // Independent of the locale: Italian with RON keeps the Italian marks and only changes the
        // currency. Lower case is accepted, so "usd" prints as USD.
        const char *currency;
        // Rounded to the currency's decimals: 1234.567 CHF becomes 1.234,57. Polish and Spanish
        // leave four digits ungrouped, which is why Polish has both 1234.5 and 12345.5: only the
        // second gets a space after the 12.
        double amount;
        const char *expected;
    } cases[] = {
        {"it", "EUR", 1234.5, "1.234,50\u00a0€"},
        {"de", "EUR", 1234.5, "1.234,50\u00a0€"},
        {"en", "EUR", 1234.5, "€1,234.50"},
        {"nl", "EUR", -1234.5, "€\u00a0-1.234,50"},
        {"fr", "EUR", 1234.5, "1\u202f234,50\u00a0€"},
        {"pl", "PLN", 1234.5, "1234,50\u00a0zł"},
        {"pl", "PLN", 12345.5, "12\u00a0345,50\u00a0zł"},
        {"ro", "RON", 1234.5, "1.234,50\u00a0RON"},
        {"it", "RON", 0.5, "0,50\u00a0RON"},
        {"de", "CHF", 1234.567, "1.234,57\u00a0CHF"},
        {"en", "CHF", 1234.5, "CHF\u00a01,234.50"},
        {"en", "GBP", 1234.5, "£1,234.50"},
        {"it", "GBP", 1234.5, "1.234,50\u00a0£"},
        {"en", "USD", 1234.5, "$1,234.50"},
        {"es", "USD", 1234.5, "1234,50\u00a0US$"},
        {"it", "usd", 2, "2,00\u00a0USD"},
    };
    for (const auto &c : cases) {
        const AppMoney money(QString::fromLatin1(c.locale), QString::fromLatin1(c.currency));
        EXPECT_EQ(money.format(c.amount), QString::fromUtf8(c.expected)) << c.locale << " " << c.currency;
    }
    // Two letters are too few, and three characters that are not letters fail as well, so checking
    // the length alone would not be enough.
    EXPECT_THROW(AppMoney(QStringLiteral("it"), QStringLiteral("EU")), std::invalid_argument);
    EXPECT_THROW(AppMoney(QStringLiteral("it"), QStringLiteral("€€€")), std::invalid_argument);
}

TEST(AppMoneyTest, CurrencyOfACountry)
{
    // Codes are trimmed and matched in any case, as " pl " and "bg" show. Missing, blank and
    // three-letter codes fall back to the euro, so "USA" gives EUR while "US" gives USD.
    const struct {
        std::optional<QString> country;
        const char *currency;
    } cases[] = {
        {"bg", "EUR"}, {"USA", "EUR"},  {"US", "USD"}, {std::nullopt, "EUR"}, {"CH", "CHF"},
        {"GB", "GBP"}, {" pl ", "PLN"}, {"RO", "RON"}, {"XK", "EUR"},         {"ME", "EUR"},
        {"", "EUR"},   {"AQ", "EUR"},   {"IT", "EUR"}, {"JP", "JPY"},         {"MD", "MDL"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(currencyForCountry(c.country), QLatin1String(c.currency))
            << c.country.value_or("(none)").toStdString();
    }
}

TEST(FormatDurationTest, HoursAndMinutes)
{
    // The expected texts come from the same localizations, so this loop checks how minutes are
    // split, whatever the wording of the language.
    for (const QString &language : AppLocalizations::supportedLocales()) {
        SCOPED_TRACE(language.toStdString());
        const auto texts = localizationsFor(language);
        // A zero part is left out: 120 gives hours only and 45 minutes only, while 0 still prints
        // as minutes. Hours do not roll over into days: 1501 is 25 * 60 + 1, so 25 hours and 1
        // minute.
        const std::pair<qint64, QString> cases[] = {
            {45, texts->durationMinutes(45)},           {120, texts->durationHours(2)},
            {135, texts->durationHoursMinutes(2, 15)},  {0, texts->durationMinutes(0)},
            {59, texts->durationMinutes(59)},           {60, texts->durationHours(1)},
            {1501, texts->durationHoursMinutes(25, 1)},
        };
        for (const auto &[minutes, expected] : cases) {
            EXPECT_EQ(formatDuration(*texts, minutes), expected) << minutes;
        }
    }
    // One literal text pins the wording itself, which the loop above cannot do.
    const auto italian = localizationsFor(QStringLiteral("it"));
    EXPECT_EQ(formatDuration(*italian, 135), QStringLiteral("2h 15min"));
}
