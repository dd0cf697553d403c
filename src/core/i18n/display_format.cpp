// The screens' amounts and sizes over ICU's number formatter.
#include "core/i18n/display_format.h"

#include <unicode/locid.h>
#include <unicode/numberformatter.h>

#include <stdexcept>
#include <string>

namespace {

// Prints amounts and byte counts from integers, passing exact decimal text to ICU instead of a
// double. Euro amounts and editable amounts share the same conversion from hundredths, but only
// the former go through a locale. An ICU failure while formatting becomes a std::runtime_error.
QString formatted(const icu::number::LocalizedNumberFormatter &formatter, const char *decimal)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text = formatter.formatDecimal(decimal, status).toString(status);
    if (U_FAILURE(status)) {
        throw std::runtime_error(std::string("number format failed: ") + u_errorName(status));
    }
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// Hundredths as exact decimal text with a point and two decimals.
std::string hundredthsDecimal(qint64 hundredths)
{
    // The sign is taken off first because integer division would lose it: -5 / 100 is 0. With
    // magnitude 5 the parts are "-", "0", ".0" and "5", giving "-0.05".
    const qint64 magnitude = hundredths < 0 ? -hundredths : hundredths;
    const qint64 fraction = magnitude % 100;
    return (hundredths < 0 ? "-" : "") + std::to_string(magnitude / 100) + (fraction < 10 ? ".0" : ".") +
           std::to_string(fraction);
}

icu::Locale localeOf(const QString &localeName)
{
    return icu::Locale(localeName.toLatin1().constData());
}

} // namespace

QString DisplayFormat::euro(const QString &localeName, qint64 cents)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::CurrencyUnit unit(u"EUR", status);
    // Overrides the currency's own two decimals: 1200 leaves no remainder and prints none, 1250
    // prints two.
    const int decimals = cents % 100 == 0 ? 0 : 2;
    const icu::number::LocalizedNumberFormatter formatter =
        icu::number::NumberFormatter::withLocale(localeOf(localeName))
            .unit(unit)
            .precision(icu::number::Precision::fixedFraction(decimals));
    // The exact decimal text of the cents: no binary fraction on the way.
    return formatted(formatter, hundredthsDecimal(cents).c_str());
}

QString DisplayFormat::storedAmount(qint64 hundredths)
{
    std::string text = hundredthsDecimal(hundredths);
    if (hundredths % 100 == 0) {
        // Removes the ".00" that a whole amount always ends in.
        text.resize(text.size() - 3);
    }
    return QString::fromStdString(text);
}

QString DisplayFormat::bytes(const QString &localeName, qint64 count)
{
    if (count < 1000) {
        return QString::number(count) + QStringLiteral(" B");
    }
    const char *suffix = " GB";
    qint64 divisor = 1'000'000'000;
    if (count <= 999'999) {
        suffix = " kB";
        divisor = 1000;
    } else if (count <= 999'999'999) {
        suffix = " MB";
        divisor = 1'000'000;
    }
    // One decimal, rounded half up on the exact tenths.
    const qint64 tenths = (count * 10 + divisor / 2) / divisor;
    // 1500 gives (15000 + 500) / 1000 = 15 tenths, so "1.5". The unit is chosen before rounding:
    // 999,999 gives 10000 tenths and shows as 1000 kB, not 1 MB.
    const std::string decimal = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
    // No minimum of decimals drops the zero of "2.0"; with grouping off, 1000 has no thousands
    // separator.
    const icu::number::LocalizedNumberFormatter formatter =
        icu::number::NumberFormatter::withLocale(localeOf(localeName))
            .precision(icu::number::Precision::minMaxFraction(0, 1))
            .grouping(UNUM_GROUPING_OFF);
    return formatted(formatter, decimal.c_str()) + QLatin1String(suffix);
}
