// Route positions of KML text, read with QXmlStreamReader.
#include "core/utils/kml_parser.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cmath>
#include <optional>

namespace {

enum class RouteElement { None, TrackCoord, Coordinates };

RouteElement routeElementOf(const QXmlStreamReader &reader)
{
    if (!reader.attributes().isEmpty()) {
        return RouteElement::None;
    }
    const QStringView name = reader.qualifiedName();
    if (name.compare(QLatin1String("gx:coord"), Qt::CaseInsensitive) == 0) {
        return RouteElement::TrackCoord;
    }
    if (name.compare(QLatin1String("coordinates"), Qt::CaseInsensitive) == 0) {
        return RouteElement::Coordinates;
    }
    return RouteElement::None;
}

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

} // namespace

QList<GeoPoint> parseKmlCoordinates(const QString &text)
{
    QList<GeoPoint> trackPoints;
    QList<GeoPoint> standardPoints;

    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(false);
    RouteElement inside = RouteElement::None;
    int depth = 0;
    QString content;

    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::DTD) {
            // Documents with a DTD are not read at all.
            return {};
        }
        if (token == QXmlStreamReader::StartElement) {
            if (inside != RouteElement::None) {
                ++depth;
            } else if ((inside = routeElementOf(reader)) != RouteElement::None) {
                depth = 0;
                content.clear();
            }
        } else if (token == QXmlStreamReader::Characters && inside != RouteElement::None) {
            content += reader.text();
        } else if (token == QXmlStreamReader::EndElement && inside != RouteElement::None) {
            if (depth > 0) {
                --depth;
                continue;
            }
            if (inside == RouteElement::TrackCoord) {
                if (const auto point = pointOf(blankSeparated(content))) {
                    trackPoints.append(*point);
                }
            } else {
                for (const QString &tuple : blankSeparated(content)) {
                    if (const auto point = pointOf(tuple.split(QLatin1Char(',')))) {
                        standardPoints.append(*point);
                    }
                }
            }
            inside = RouteElement::None;
        }
    }
    return trackPoints.isEmpty() ? standardPoints : trackPoints;
}
