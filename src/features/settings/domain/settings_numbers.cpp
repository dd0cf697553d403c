#include "features/settings/domain/settings_numbers.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace settings_numbers {

std::optional<double> parseDecimal(const QString &text)
{
    QString plain = text.trimmed();
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    // A sign, digits with at most one point, and an optional exponent: what
    // a decimal number is written as. QString::toDouble alone also takes
    // "inf" and "nan".
    static const QRegularExpression decimal(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
    if (!decimal.match(plain).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

QString coordinateText(double degrees)
{
    // QLocale::FloatingPointShortest as the precision gives the shortest text that
    // reads back as the same double, without an exponent for degrees.
    QString text = QString::number(degrees, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.'))) {
        text += QStringLiteral(".0");
    }
    return text;
}

QString radiusText(double metres)
{
    if (metres == std::floor(metres)) {
        return QString::number(metres, 'f', 0);
    }
    return QString::number(metres, 'f', 1);
}

QString percentText(double percent)
{
    if (percent == std::floor(percent)) {
        return QString::number(percent, 'f', 0);
    }
    return QString::number(percent, 'f', 2);
}

} // namespace settings_numbers
