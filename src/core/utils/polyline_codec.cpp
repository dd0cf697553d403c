// Encoded polyline algorithm, precision 1e5.
#include "core/utils/polyline_codec.h"

#include "core/utils/geo_path_codec.h"

#include <cmath>

namespace {

// Converts between lists of positions and a compact text. Encoding scales each coordinate to an
// integer and writes its difference from the previous point, latitude first, as a run of
// characters; decoding reads the differences in the same order and sums them. Both start from 0,
// so the first pair holds the full position. The timed functions pass through the same two
// conversions.
constexpr double kScale = 100000.0;
constexpr int kMaxChunksPerValue = 7;
// Largest scaled coordinate written, so that every difference decodes within
// kMaxChunksPerValue characters (real ones stay below 1.8e7).
constexpr double kMaxScaled = 8589934592.0; // 2^33

qint64 scaled(double degrees)
{
    const double value = degrees * kScale;
    // Must come before llround, whose result is unspecified for NaN, infinity or a value its type
    // cannot hold.
    if (!std::isfinite(value) || std::fabs(value) > kMaxScaled) {
        throw PolylineFormatError("polyline: a coordinate is not a finite number of degrees in range");
    }
    // std::llround rounds halves away from zero.
    return std::llround(value);
}

void writeValue(QString &out, qint64 difference)
{
    // Doubling frees the lowest bit for the sign, and inverting a negative sets it: 1 becomes 2,
    // -1 becomes 1.
    quint64 v = static_cast<quint64>(difference) << 1;
    if (difference < 0) {
        v = ~v;
    }
    while (v > 31) {
        // 95 is 63 plus 32, the flag that more characters follow. A difference of 20 doubles to 40
        // and is written as "g" (8 + 95), then "@" (1 + 63).
        out += QChar(static_cast<char16_t>((v & 31) + 95));
        v >>= 5;
    }
    out += QChar(static_cast<char16_t>(v + 63));
}

qint64 readValue(const QString &text, qsizetype &at)
{
    qint64 result = 0;
    int shift = 0;
    int chunk = 0;
    int chunks = 0;
    do {
        if (at >= text.size()) {
            throw PolylineFormatError("polyline: text ends inside a value");
        }
        if (++chunks > kMaxChunksPerValue) {
            throw PolylineFormatError("polyline: a value is longer than any coordinate");
        }
        chunk = static_cast<int>(text[at++].unicode()) - 63;
        // The lowest five bits come first: "g@" gives 8, then 1 shifted by 5, together 40, which
        // the return line halves to 20.
        result |= static_cast<qint64>(chunk & 31) << shift;
        shift += 5;
    } while (chunk >= 32);
    return (result & 1) ? ~(result >> 1) : (result >> 1);
}

} // namespace

QString encodePolyline(const QList<GeoPoint> &points)
{
    QString out;
    qint64 previousLat = 0;
    qint64 previousLng = 0;
    for (const GeoPoint &point : points) {
        // Differences are taken between rounded values, so rounding errors do not add up along the
        // path.
        const qint64 lat = scaled(point.latitude);
        const qint64 lng = scaled(point.longitude);
        writeValue(out, lat - previousLat);
        writeValue(out, lng - previousLng);
        previousLat = lat;
        previousLng = lng;
    }
    return out;
}

QList<GeoPoint> decodePolyline(const QString &text)
{
    QList<GeoPoint> points;
    qsizetype at = 0;
    qint64 lat = 0;
    qint64 lng = 0;
    while (at < text.size()) {
        const qint64 dLat = readValue(text, at);
        if (at >= text.size()) {
            throw PolylineFormatError("polyline: a latitude without its longitude");
        }
        const qint64 dLng = readValue(text, at);
        // Each value is below 2^35, so the sums overflow only past 2^28
        // points: refuse rather than wrap.
        if (__builtin_add_overflow(lat, dLat, &lat) || __builtin_add_overflow(lng, dLng, &lng)) {
            throw PolylineFormatError("polyline: coordinates out of range");
        }
        points.append(GeoPoint{static_cast<double>(lat) / kScale, static_cast<double>(lng) / kScale});
    }
    return points;
}

QString encodeTimedGeoPathAsPolyline(const QList<TimedGeoPoint> &path)
{
    QList<GeoPoint> points;
    points.reserve(path.size());
    for (const TimedGeoPoint &p : path) {
        points.append(p.point);
    }
    return encodePolyline(points);
}

QString decodePolylineAsGeoPathJson(const QString &text, const QDateTime &time)
{
    QList<TimedGeoPoint> path;
    for (const GeoPoint &point : decodePolyline(text)) {
        path.append(TimedGeoPoint{point, time, std::nullopt});
    }
    return encodeGeoPath(path);
}
