// Path JSON of recorded routes, written byte-exact and read strictly.
#include "core/utils/geo_path_codec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// The range of date-times: 100,000,000 days either side of the epoch.
constexpr qint64 kMaxTimestampMs = 8'640'000'000'000'000LL;

double requireNumber(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    // A missing key gives an undefined value, so this one test covers both cases. Numbers written
    // as text are not converted.
    if (!value.isDouble()) {
        throw GeoPathFormatError(
            QStringLiteral("path point: \"%1\" is missing or not a number").arg(key).toStdString());
    }
    return value.toDouble();
}

qint64 requireTimestamp(const QJsonObject &object)
{
    const QJsonValue value = object.value(QStringLiteral("ts"));
    // The JSON reader does not tell "1500" from "1500.0"; both are the whole
    // number 1500, while 1500.5 is refused.
    const double ms = value.toDouble();
    if (!value.isDouble() || std::floor(ms) != ms) {
        throw GeoPathFormatError("path point: \"ts\" is missing or not an integer");
    }
    // Must come before the cast, since converting a double that qint64 cannot hold is undefined.
    // The limit lies below 2^53, so it is exact as a double.
    if (ms > double(kMaxTimestampMs) || ms < -double(kMaxTimestampMs)) {
        throw GeoPathFormatError("path point: \"ts\" is outside the range of date-times");
    }
    return static_cast<qint64>(ms);
}

} // namespace

// Writes the shortest digits that read back as the same double, laid out as a plain decimal for
// magnitudes from 1e-6 up to but not including 1e21, and with an exponent outside that range.
// Whole numbers in the plain form keep a ".0".
QString formatPathDouble(double value)
{
    if (!std::isfinite(value)) {
        throw GeoPathFormatError("path point: a coordinate or speed is not a finite number");
    }
    // Zero is settled first because -0.0 == 0 is true; only signbit tells the two apart and keeps
    // the sign in the text.
    if (value == 0) {
        return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");
    }
    // Shortest round-trip digits in scientific form: "d.ddde±x".
    char buffer[64];
    // std::to_chars ignores the locale, so the decimal separator is always a point.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string text(buffer, result.ptr);
    const std::size_t e = text.find('e');
    std::string mantissa = text.substr(0, e);
    const int exponent = std::atoi(text.c_str() + e + 1);
    const bool negative = mantissa[0] == '-';
    if (negative) {
        mantissa.erase(0, 1);
    }
    std::string digits;
    for (const char c : mantissa) {
        if (c != '.') {
            digits += c;
        }
    }
    const int k = static_cast<int>(digits.size());
    // Decimal point position: value = 0.d1d2...dk × 10^n.
    const int n = exponent + 1;
    std::string out;
    // Whole numbers: 1500 arrives as "1.5e+03", so digits is "15", k is 2 and n is 4; two zeros
    // and ".0" give "1500.0".
    if (k <= n && n <= 21) {
        out = digits + std::string(n - k, '0') + ".0";
    } else if (0 < n && n <= 21) {
        // The point falls inside the digits: 45.5 has digits "455" and n = 2, which gives "45.5".
        out = digits.substr(0, n) + "." + digits.substr(n);
    } else if (-6 < n && n <= 0) {
        // Small fractions: 0.00012 has digits "12" and n = -3, so three zeros follow "0." before
        // the digits.
        out = "0." + std::string(-n, '0') + digits;
    } else {
        // One digit stands before the point and the exponent is n - 1: 1e-7 has n = -6 and gives
        // "1e-7", while 1.5e22 gives "1.5e+22".
        out = digits.substr(0, 1);
        if (k > 1) {
            out += "." + digits.substr(1);
        }
        out += (n - 1 < 0 ? "e-" : "e+") + std::to_string(std::abs(n - 1));
    }
    return QString::fromLatin1((negative ? "-" : "") + out);
}

QString timedGeoPointToJson(const TimedGeoPoint &point)
{
    if (!point.timestamp.isValid()) {
        throw GeoPathFormatError("path point: the timestamp is not valid");
    }
    // The text is put together by hand because QJsonObject sorts its keys, which would move "spd"
    // before "ts", and QJsonDocument would write the numbers in its own form.
    QString text = QStringLiteral("{\"lat\":") + formatPathDouble(point.point.latitude) +
                   QStringLiteral(",\"lng\":") + formatPathDouble(point.point.longitude) +
                   QStringLiteral(",\"ts\":") + QString::number(point.timestamp.toMSecsSinceEpoch());
    if (point.speed) {
        text += QStringLiteral(",\"spd\":") + formatPathDouble(*point.speed);
    }
    return text + QLatin1Char('}');
}

TimedGeoPoint timedGeoPointFromJson(const QJsonValue &value)
{
    if (!value.isObject()) {
        throw GeoPathFormatError("path point: an element is not an object");
    }
    const QJsonObject object = value.toObject();
    TimedGeoPoint point;
    point.point.latitude = requireNumber(object, QStringLiteral("lat"));
    point.point.longitude = requireNumber(object, QStringLiteral("lng"));
    // The result is in local time but denotes the same instant, so encoding it again gives the
    // same "ts".
    point.timestamp = QDateTime::fromMSecsSinceEpoch(requireTimestamp(object));
    const QJsonValue speed = object.value(QStringLiteral("spd"));
    // An absent or null speed leaves the optional empty, and the encoder then omits the key.
    if (speed.isDouble()) {
        point.speed = speed.toDouble();
    } else if (!speed.isUndefined() && !speed.isNull()) {
        throw GeoPathFormatError("path point: \"spd\" is neither null nor a number");
    }
    return point;
}

QString encodeGeoPath(const QList<TimedGeoPoint> &path)
{
    QString text = QStringLiteral("[");
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (i > 0) {
            text += QLatin1Char(',');
        }
        text += timedGeoPointToJson(path[i]);
    }
    return text + QLatin1Char(']');
}

QList<TimedGeoPoint> decodeGeoPath(const QString &text)
{
    // Empty text is not valid JSON, so without this test the parser would report an error.
    // encodeGeoPath itself writes "[]" for an empty path.
    if (text.isEmpty()) {
        return {};
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        throw GeoPathFormatError("path JSON: " + error.errorString().toStdString());
    }
    if (!document.isArray()) {
        throw GeoPathFormatError("path JSON: not an array");
    }
    QList<TimedGeoPoint> path;
    const QJsonArray array = document.array();
    path.reserve(array.size());
    // One bad element throws out of the loop, so the caller gets the complete path or none of it.
    for (const QJsonValue &element : array) {
        path.append(timedGeoPointFromJson(element));
    }
    return path;
}
