// Strict reading of typed and imported coordinates.
#include "features/office/domain/entities/coordinate_text.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

// A refused text returns nullopt rather than 0, which is itself a valid coordinate.
std::optional<double> parseCoordinate(const QString &text, double limit)
{
    static const QRegularExpression decimal(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
    QString normalized = text.trimmed();
    // Every comma becomes a point, so "45,5" reads as 45.5, while "1,234.5" ends up with two
    // points and fails the pattern.
    normalized.replace(QLatin1Char(','), QLatin1Char('.'));
    if (!decimal.match(normalized).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(normalized, &ok);
    if (!ok || !std::isfinite(value) || std::fabs(value) > limit) {
        return std::nullopt;
    }
    return value;
}
