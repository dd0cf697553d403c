// Route positions of KML text, found by tag matching.
#include "core/utils/kml_parser.h"

#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace {

// A decimal number with optional sign and exponent; nothing else (no NaN,
// no infinity, no overflow to infinity).
std::optional<double> parseNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!number.match(text).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<GeoPoint> pointOf(const QStringList &parts)
{
    if (parts.size() < 2) {
        return std::nullopt;
    }
    const auto longitude = parseNumber(parts[0]);
    const auto latitude = parseNumber(parts[1]);
    if (!longitude || !latitude) {
        return std::nullopt;
    }
    return GeoPoint{*latitude, *longitude};
}

QStringList blankSeparated(const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.trimmed().split(blanks, Qt::SkipEmptyParts);
}

// The inner texts of every "<tag>...</tag>" (the shortest run between the
// two, line breaks included, letter case ignored), left to right without
// overlap. An opening tag without a closing one ends the search.
QList<QStringView> innerTexts(const QString &text, QLatin1StringView open, QLatin1StringView close)
{
    QList<QStringView> inner;
    qsizetype from = 0;
    while (true) {
        const qsizetype start = text.indexOf(open, from, Qt::CaseInsensitive);
        if (start < 0) {
            break;
        }
        const qsizetype content = start + open.size();
        const qsizetype end = text.indexOf(close, content, Qt::CaseInsensitive);
        if (end < 0) {
            break;
        }
        inner.append(QStringView(text).sliced(content, end - content));
        from = end + close.size();
    }
    return inner;
}

QList<GeoPoint> trackCoordinates(const QString &text)
{
    QList<GeoPoint> points;
    for (const QStringView inner : innerTexts(text, QLatin1StringView("<gx:coord>"), QLatin1StringView("</gx:coord>"))) {
        if (const auto point = pointOf(blankSeparated(inner.toString()))) {
            points.append(*point);
        }
    }
    return points;
}

QList<GeoPoint> standardCoordinates(const QString &text)
{
    QList<GeoPoint> points;
    for (const QStringView inner :
         innerTexts(text, QLatin1StringView("<coordinates>"), QLatin1StringView("</coordinates>"))) {
        for (const QString &tuple : blankSeparated(inner.toString())) {
            if (const auto point = pointOf(tuple.split(QLatin1Char(',')))) {
                points.append(*point);
            }
        }
    }
    return points;
}

} // namespace

QList<GeoPoint> parseKmlCoordinates(const QString &text)
{
    QList<GeoPoint> track = trackCoordinates(text);
    return track.isEmpty() ? standardCoordinates(text) : track;
}
