// Shared formats of the attendance views.
#include "features/technician/presentation/widgets/attendance_texts.h"

#include "core/company_settings/company_settings_providers.h"
#include "core/i18n/app_money.h"
#include "core/i18n/language_providers.h"
#include "core/i18n/view_dates.h"
#include "l10n/generated/app_localizations.h"

#include <QRegularExpression>

#include <unicode/locid.h>
#include <unicode/ucurr.h>

namespace {

// In cents: 999,999,999.99, the largest amount with nine digits before the separator.
constexpr qint64 kMaxAmountCents = 99'999'999'999;

} // namespace

AttendanceTexts::AttendanceTexts(ProviderContainer &container, const Localizer &localizer)
    : m_container(container), m_localizer(localizer)
{
}

AppDates AttendanceTexts::dates() const
{
    return viewDates(m_localizer);
}

QString AttendanceTexts::time(const std::optional<QDateTime> &dateTime) const
{
    return dateTime ? dates().time(dateTime->toLocalTime()) : QStringLiteral("-");
}

QString AttendanceTexts::dayMonthTime(const std::optional<QDateTime> &dateTime) const
{
    if (!dateTime) {
        return QStringLiteral("-");
    }
    const AppDates formats = dates();
    // Converted once, so that the date and the time come from the same local moment. Near midnight
    // the local day can differ from the stored one.
    const QDateTime local = dateTime->toLocalTime();
    return formats.dayMonth(local) + QLatin1Char(' ') + formats.time(local);
}

QString AttendanceTexts::currencyCode() const
{
    return m_container.read(companyCurrencyProvider);
}

QString AttendanceTexts::currencySymbol() const
{
    const QString code = currencyCode();
    // ICU reads the code as a null-terminated UTF-16 string, which this copy provides.
    const std::u16string isoCode(reinterpret_cast<const char16_t *>(code.utf16()), code.size());
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    UBool isChoiceFormat = false;
    const icu::Locale locale(m_localizer.localeName().toUtf8().constData());
    const UChar *symbol = ucurr_getName(isoCode.c_str(), locale.getName(), UCURR_SYMBOL_NAME, &isChoiceFormat,
                                        &length, &status);
    if (U_FAILURE(status) || symbol == nullptr) {
        return code;
    }
    // The text is copied here. ICU owns the symbol, or returns the code passed in when it knows no
    // symbol for it, and that buffer ends with this function.
    return QString(reinterpret_cast<const QChar *>(symbol), length);
}

QString AttendanceTexts::money(qint64 cents) const
{
    // The cents are exact; the formatter sees the one value it prints.
    return AppMoney(m_localizer.localeName(), currencyCode()).format(double(cents) / 100.0);
}

// Works on the digits as text, so no binary fraction can round the amount. "12,5" gives whole "12"
// and fraction "50", hence 1250 cents.
std::optional<qint64> parseExpenseAmountCents(const QString &text)
{
    // A comma or a point may separate one or two decimals. Signs, grouping and a bare separator
    // are refused: "1.234" fails because three digits follow the point.
    static const QRegularExpression pattern(QStringLiteral("^([0-9]+)(?:[.,]([0-9]{1,2}))?$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    QString whole = match.captured(1);
    // Leading zeros go before the length is checked, so "0000000012" counts as two digits. The
    // last digit stays, which keeps "0" for amounts such as "0,50".
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0'))) {
        whole.remove(0, 1);
    }
    // Checked before the conversion, so neither toLongLong() nor the multiplication by 100 can
    // overflow.
    if (whole.size() > 9) {
        return std::nullopt;
    }
    QString fraction = match.captured(2);
    // A single decimal means tenths: "5" becomes "50", not 5 cents.
    if (fraction.size() == 1) {
        fraction += QLatin1Char('0');
    }
    const qint64 cents = whole.toLongLong() * 100 + (fraction.isEmpty() ? 0 : fraction.toLongLong());
    // Zero is not an amount, so "0" and "0,00" give none.
    if (cents <= 0 || cents > kMaxAmountCents) {
        return std::nullopt;
    }
    return cents;
}
