/*
 * Converts between decimal text and doubles for the office forms: one function reads typed text
 * strictly, one writes a rounded quantity for display in a locale, and one writes a field's text
 * that the reader accepts again for finite values.
 */
#include "features/office/presentation/widgets/article_numbers.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

std::optional<double> parseFiniteDecimal(const QString &text)
{
    // Keeps out words such as "inf" and grouped numbers: "1,234.5" becomes "1.234.5" and fails.
    static const QRegularExpression decimal(
        QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    const QString normalized = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).trimmed();
    if (!decimal.match(normalized).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(normalized, &ok);
    // An exponent beyond the range of a double reads as not ok or infinite.
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

QString quantityText(double quantity, const QString &localeName)
{
    if (quantity == std::floor(quantity) && std::isfinite(quantity)) {
        return QString::number(quantity, 'f', 0);
    }
    QString oneDecimal = QString::number(quantity, 'f', 1);
    // -0.04 rounds to "-0.0".
    if (oneDecimal == QLatin1String("-0.0")) {
        oneDecimal = QStringLiteral("0.0");
    }
    return oneDecimal.replace(QLatin1Char('.'), QLocale(localeName).decimalPoint());
}

QString numberFieldText(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // 500 becomes "500.0", while 2.5 and exponent forms such as "1e+21" stay as they are.
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) {
        text += QStringLiteral(".0");
    }
    return text;
}
