/*
 * Converts doubles to whole hundredths through their decimal digits, and hundredths to text
 * through integers, so nothing is multiplied by 100 in binary floating point.
 */
#include "core/billing/billing_amount.h"

#include <QLocale>

#include <cmath>

std::optional<qint64> hundredthsFromNumber(double value)
{
    // The bound keeps the whole part to eleven digits, so that part times 100 fits qint64.
    if (!std::isfinite(value) || std::fabs(value) >= 1e11) {
        return std::nullopt;
    }
    // The shortest text that reads back as the same double is the decimal
    // the number was written as ("1.005", not 1.00499999...).
    const QString text = QString::number(std::fabs(value), 'f', QLocale::FloatingPointShortest);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? text : text.left(point);
    const QString fraction = point < 0 ? QString() : text.mid(point + 1);
    qint64 result = whole.toLongLong() * 100;
    if (!fraction.isEmpty()) {
        result += fraction.at(0).digitValue() * 10;
    }
    if (fraction.size() > 1) {
        result += fraction.at(1).digitValue();
    }
    if (fraction.size() > 2 && fraction.at(2) >= QLatin1Char('5')) {
        ++result;
    }
    // Rounding up can carry past the limit after the first check let the value through:
    // 99999999999.995 becomes 10000000000000.
    if (result > kMaxHundredths) {
        return std::nullopt;
    }
    return value < 0 ? -result : result;
}

QString hundredthsText(qint64 value)
{
    // Negating as unsigned also gives the lowest qint64 its magnitude, where a signed negation
    // would overflow.
    const quint64 magnitude = value < 0 ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value);
    return QStringLiteral("%1%2.%3")
        .arg(value < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}
