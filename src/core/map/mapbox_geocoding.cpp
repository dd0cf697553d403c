// The place box of a position, from the geocoding service.
#include "core/map/mapbox_geocoding.h"

#include "core/map/mapbox_config.h"
#include "core/utils/delete_later.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

#include <QCoro/QCoroNetworkReply>

#include <cmath>
#include <memory>

namespace {

// Turns a position into the box of the place around it with one request to the geocoding service.
// The URL is built from the settings in use, the reply is awaited without blocking the thread, and
// its body goes to a parser that needs no network. The parser prefers the first feature's box and
// falls back to a square around its centre. Every failure ends as an empty optional, so callers
// have a single case to handle.
QNetworkAccessManager &network()
{
    static QNetworkAccessManager *manager = new QNetworkAccessManager;
    return *manager;
}

// The entries of a list of `size` finite numbers; none when one is missing,
// not a number or not finite.
std::optional<std::vector<double>> finiteNumbers(const QJsonArray &list)
{
    std::vector<double> numbers;
    for (const QJsonValue &entry : list) {
        // JSON integers count as doubles here, so 9 passes while the string "9" makes the whole
        // list invalid.
        if (!entry.isDouble() || !std::isfinite(entry.toDouble())) {
            return std::nullopt;
        }
        numbers.push_back(entry.toDouble());
    }
    return numbers;
}

} // namespace

QString MapboxGeocoding::coordinateText(double value)
{
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    // The shortest form of 45.0 is "45", which gets ".0" added; 9.19 already has a point and
    // stays. The finite check keeps "nan" and "inf" from becoming "nan.0" and "inf.0".
    if (!text.contains(QLatin1Char('.')) && std::isfinite(value)) {
        text += QStringLiteral(".0");
    }
    return text;
}

QString MapboxGeocoding::placeUrl(double latitude, double longitude)
{
    const MapboxSettings settings = MapboxConfig::settings();
    // The service expects longitude before latitude, the reverse of this method's parameters. The
    // token is percent-encoded because a character such as "&" or "+" would otherwise change the
    // meaning of the query.
    return settings.geocodingHost + QStringLiteral("/geocoding/v5/mapbox.places/") +
           coordinateText(longitude) + QLatin1Char(',') + coordinateText(latitude) +
           QStringLiteral(".json?types=place&access_token=") +
           QString::fromLatin1(QUrl::toPercentEncoding(settings.accessToken));
}

std::optional<GeoBounds> MapboxGeocoding::placeBoundsFromAnswer(const QByteArray &body)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonValue features = document.object().value(QStringLiteral("features"));
    if (features.isUndefined() || features.isNull()) {
        return std::nullopt;
    }
    if (!features.isArray() || features.toArray().isEmpty() || !features.toArray().first().isObject()) {
        return std::nullopt;
    }
    const QJsonObject feature = features.toArray().first().toObject();

    const QJsonValue bbox = feature.value(QStringLiteral("bbox"));
    if (!bbox.isUndefined() && !bbox.isNull()) {
        if (!bbox.isArray()) {
            return std::nullopt;
        }
        // A list of another length is passed over and the centre is tried instead, whereas four
        // entries with a bad one among them give no box at all.
        if (bbox.toArray().size() == 4) {
            const auto box = finiteNumbers(bbox.toArray());
            if (!box) {
                return std::nullopt;
            }
            // The answer lists longitude first; the corners below are given latitude first, so the
            // values are swapped in pairs.
            const double west = (*box)[0], south = (*box)[1], east = (*box)[2], north = (*box)[3];
            return GeoBounds::of({{south, west}, {north, east}});
        }
    }

    const QJsonValue center = feature.value(QStringLiteral("center"));
    if (center.isUndefined() || center.isNull()) {
        return std::nullopt;
    }
    if (!center.isArray() || center.toArray().size() != 2) {
        return std::nullopt;
    }
    const auto lngLat = finiteNumbers(center.toArray());
    if (!lngLat) {
        return std::nullopt;
    }
    const double longitude = (*lngLat)[0], latitude = (*lngLat)[1];
    // A centre of [9.19, 45.46] gives latitudes 45.43 to 45.49 and longitudes 9.16 to 9.22.
    return GeoBounds::of({{latitude - centreHalfSize, longitude - centreHalfSize},
                          {latitude + centreHalfSize, longitude + centreHalfSize}});
}

QCoro::Task<std::optional<GeoBounds>> MapboxGeocoding::reversePlaceBounds(double latitude, double longitude)
{
    QNetworkRequest request{QUrl(placeUrl(latitude, longitude))};
    request.setTransferTimeout(timeoutMs);
    const DeleteLaterPtr<QNetworkReply> reply(network().get(request));
    co_await reply.get();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A time-out aborts the reply and so shows up as an error here. Without any HTTP answer the
    // status attribute is empty and reads as 0.
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        co_return std::nullopt;
    }
    co_return placeBoundsFromAnswer(reply->readAll());
}
