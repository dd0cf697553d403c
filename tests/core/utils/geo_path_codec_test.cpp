// The path JSON, its compressed Base64-of-gzip form, encoded polylines and the
// distance arithmetic, each against known vectors and the failures that
// matter: text from the backend that is not what it should be.
#include "core/utils/geo_distance.h"
#include "core/utils/geo_path_codec.h"
#include "core/utils/geo_path_gzip_codec.h"
#include "core/utils/gzip_bytes.h"
#include "core/utils/polyline_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Takes recorded paths through their text forms and back: plain JSON, Base64 of gzipped JSON, and
// encoded polylines, followed by the distance and speed arithmetic. The JSON form keeps time and
// speed and must return equal values, while the polyline keeps only coordinates rounded to five
// decimals. The compressed form is built on the JSON one, so a fault in number formatting shows up
// in both. Each codec is also given input it must refuse with an exception rather than return a
// partial path.
QDateTime atMs(qint64 ms)
{
    // Without a time zone argument Qt returns local time, the form the decoder is expected to
    // return as well.
    return QDateTime::fromMSecsSinceEpoch(ms);
}

// Leaving out the speed gives a point whose JSON has no "spd" key at all, which is not the same as
// a speed of 0.0.
TimedGeoPoint fix(double lat, double lng, qint64 ms, std::optional<double> speed = std::nullopt)
{
    return TimedGeoPoint{GeoPoint{lat, lng}, atMs(ms), speed};
}

// JSON has no notation for NaN or infinity, so these two serve as values the writers must refuse.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

} // namespace

TEST(GeoPathCodec, WritesTheExactText)
{
    // The text is fixed to the character. Whole doubles get ".0" while "ts" stays an integer;
    // 0.000001 is written out but -0.0000001 becomes -1e-7, and 1e20 is written out but 1e21
    // becomes 1e+21. 0.1 + 0.2 needs all its digits to read back as the same double.
    const struct {
        QList<TimedGeoPoint> path;
        const char *json;
    } cases[] = {
        {{}, "[]"},
        {{fix(45, 9, 1500, 0.0)}, R"([{"lat":45.0,"lng":9.0,"ts":1500,"spd":0.0}])"},
        {{fix(45.4642, 9.19, 0)}, R"([{"lat":45.4642,"lng":9.19,"ts":0}])"},
        {{fix(-0.0000001, 1e21, -1, 12.5), fix(0.000001, 123456789012.5, 1767225600123)},
         R"([{"lat":-1e-7,"lng":1e+21,"ts":-1,"spd":12.5},{"lat":0.000001,"lng":123456789012.5,"ts":1767225600123}])"},
        {{fix(0.1 + 0.2, 1.5e-7, 1, 1e20)},
         R"([{"lat":0.30000000000000004,"lng":1.5e-7,"ts":1,"spd":100000000000000000000.0}])"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(encodeGeoPath(c.path), QString::fromUtf8(c.json));
        // Compared exactly, without a tolerance, since the digits written must restore the very
        // same double.
        EXPECT_EQ(decodeGeoPath(QString::fromUtf8(c.json)), c.path) << c.json;
    }
}

TEST(GeoPathCodec, ReadsLenientNumbersButStrictShapes)
{
    // Lenient means that 45 needs no fraction, 1e1 is read as 10, a null speed counts as none, and
    // the keys may come in any order.
    const QList<TimedGeoPoint> read = decodeGeoPath(
        QStringLiteral(R"([{"lat":45,"lng":9.5,"ts":0,"spd":null},{"ts":2000,"lng":-1,"lat":1e1,"spd":3}])"));
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0], fix(45, 9.5, 0));
    // QDateTime compares moments, so the comparison above would also pass for a UTC value. The
    // time spec needs its own check.
    EXPECT_EQ(read[0].timestamp.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(read[0].timestamp.toUTC(), QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(read[1], fix(10, -1, 2000, 3.0));
    // A null or empty text is read as an empty path, not as malformed JSON.
    EXPECT_TRUE(decodeGeoPath(QString()).isEmpty());
    EXPECT_TRUE(decodeGeoPath(QStringLiteral("")).isEmpty());
    EXPECT_TRUE(decodeGeoPath(QStringLiteral("[]")).isEmpty());

    // Numbers given as text are not converted and a fractional "ts" is not rounded. In the last
    // row the first point is good, yet the second one makes the whole path fail.
    const char *refused[] = {
        "not json",
        "[",
        "{}",
        "[1]",
        R"([{"lng":9,"ts":0}])",
        R"([{"lat":"45","lng":9,"ts":0}])",
        R"([{"lat":45,"lng":9}])",
        R"([{"lat":45,"lng":9,"ts":1.5}])",
        R"([{"lat":45,"lng":9,"ts":"1500"}])",
        R"([{"lat":45,"lng":9,"ts":8640000000000001}])",
        R"([{"lat":45,"lng":9,"ts":0,"spd":"fast"}])",
        R"([{"lat":45,"lng":9,"ts":0},{"lat":46}])",
    };
    for (const char *text : refused) {
        EXPECT_THROW(decodeGeoPath(QString::fromUtf8(text)), GeoPathFormatError) << text;
    }
    // The outermost time still accepted, 100 million days of 86400000 ms; one millisecond more is
    // among the refused rows.
    EXPECT_EQ(decodeGeoPath(QStringLiteral(R"([{"lat":0,"lng":0,"ts":8640000000000000}])")).size(), 1);
    // The reader cannot tell a whole double from an integer.
    EXPECT_EQ(decodeGeoPath(QStringLiteral(R"([{"lat":45,"lng":9,"ts":1500.0}])")), QList{fix(45, 9, 1500)});
}

TEST(GeoPathCodec, RefusesToWriteWhatJsonCannotHold)
{
    // Each row spoils one value of an otherwise good point. The last has an invalid QDateTime,
    // which stands for no moment that could be written as "ts".
    const QList<TimedGeoPoint> refused[] = {
        {fix(kNaN, 9, 0)},
        {fix(45, kInf, 0)},
        {fix(45, 9, 0, kNaN)},
        {fix(45, 9, 0, -kInf)},
        {TimedGeoPoint{GeoPoint{45, 9}, QDateTime(), std::nullopt}},
    };
    for (const auto &path : refused) {
        EXPECT_THROW(encodeGeoPath(path), GeoPathFormatError);
        EXPECT_THROW(compressGeoPathToBase64Gzip(path), GeoPathFormatError);
    }
}

TEST(GeoPathGzipCodec, CompressedFormRoundTripsAndReadsOtherWriters)
{
    // One point with a speed and one without, so the round trip covers both shapes.
    const QList<TimedGeoPoint> path = {fix(45.4642, 9.19, 1767225600000, 1.25),
                                       fix(45.4643, 9.1901, 1767225601000)};
    const QString compressed = compressGeoPathToBase64Gzip(path);
    EXPECT_FALSE(compressed.contains(QLatin1Char('\n')));
    EXPECT_EQ(decompressBase64GzipGeoPath(compressed), path);
    EXPECT_EQ(decompressBase64GzipGeoPath(compressGeoPathToBase64Gzip({})), QList<TimedGeoPoint>{});
    // An empty path is compressed as the text "[]" and so never becomes an empty string, which the
    // decompressor refuses in the next test.
    EXPECT_EQ(decompressGzipBytes(QByteArray::fromBase64(compressGeoPathToBase64Gzip({}).toLatin1())), "[]");

    // Written by another gzip implementation.
    EXPECT_EQ(decompressBase64GzipGeoPath(QStringLiteral(
                  "H4sIAAAAAAACA4uuVspJLFGyMjHVM9BRyslLV7KyBLFKipWsDE0NgKzighQlKwM9g9pYAFszM3ssAAAA")),
              QList<TimedGeoPoint>{fix(45, 9, 1500, 0.0)});
}

TEST(GeoPathGzipCodec, RefusesEveryKindOfDamage)
{
    // The raw gzip bytes are needed because the truncated row must cut them before Base64 is
    // applied. Its last 4 bytes are the length field of the gzip trailer.
    const QByteArray gz = QByteArray::fromBase64(compressGeoPathToBase64Gzip({fix(1, 2, 3)}).toLatin1());
    // The damage sits at different layers: the Base64 text, the gzip stream, the UTF-8, the JSON,
    // and the size after inflating. The last row is one byte over the limit and, being all spaces,
    // is far smaller when compressed.
    const struct {
        const char *name;
        QString text;
    } cases[] = {
        {"empty", QString()},
        {"bad Base64", QStringLiteral("H4sI$$$$")},
        {"non-Latin text", QStringLiteral("H4sIé")},
        {"Base64 of plain text", QString::fromLatin1(QByteArray("[]").toBase64())},
        {"truncated gzip", QString::fromLatin1(gz.left(gz.size() - 4).toBase64())},
        {"gzip of bytes that are not UTF-8",
         QString::fromLatin1(compressBytesToGzip("[\xff\xfe]").toBase64())},
        {"gzip of bad JSON", QString::fromLatin1(compressBytesToGzip(R"([{"lat":1}])").toBase64())},
        {"gzip bomb",
         QString::fromLatin1(compressBytesToGzip(QByteArray(kMaxGeoPathJsonBytes + 1, ' ')).toBase64())},
    };
    for (const auto &c : cases) {
        // Any exception type will do, since the layer that refuses differs from row to row.
        EXPECT_ANY_THROW(decompressBase64GzipGeoPath(c.text)) << c.name;
    }
}

TEST(PolylineCodec, AgreesWithThePublishedVectors)
{
    const struct {
        QList<GeoPoint> points;
        const char *text;
    } cases[] = {
        {{}, ""},
        {{{0, 0}}, "??"},
        {{{0, 0}, {0, 0}, {0, 0}}, "??????"},
        {{{38.5, -120.2}, {40.7, -120.95}, {43.252, -126.453}}, "_p~iF~ps|U_ulLnnqC_mqNvxq`@"},
        {{{-0.00001, 0.00001}}, "@A"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(encodePolyline(c.points), QString::fromLatin1(c.text));
        const QList<GeoPoint> decoded = decodePolyline(QString::fromLatin1(c.text));
        // Fatal, because the loop indexes both lists by the same position.
        ASSERT_EQ(decoded.size(), c.points.size()) << c.text;
        for (qsizetype i = 0; i < decoded.size(); ++i) {
            // Half of the 0.00001 unit, the most that rounding a coordinate may shift it.
            EXPECT_NEAR(decoded[i].latitude, c.points[i].latitude, 0.000005) << c.text;
            EXPECT_NEAR(decoded[i].longitude, c.points[i].longitude, 0.000005) << c.text;
        }
    }
}

TEST(PolylineCodec, RoundTripsAcrossZeroWithinHalfAUnit)
{
    // Jumps from one end of the range to the other give the largest differences, and values such
    // as 0.000001 round to zero. Rounding errors must not add up along the path, so each point is
    // held to the same tolerance.
    const QList<GeoPoint> points = {{-33.8688, 151.2093}, {0.000001, -0.000001},
                                    {51.5074, -0.1278},   {-90, 180},
                                    {90, -180},           {-0.000004, 0.000004}};
    const QList<GeoPoint> decoded = decodePolyline(encodePolyline(points));
    ASSERT_EQ(decoded.size(), points.size());
    for (qsizetype i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(decoded[i].latitude, points[i].latitude, 0.000005);
        EXPECT_NEAR(decoded[i].longitude, points[i].longitude, 0.000005);
    }
}

TEST(PolylineCodec, RefusesTextThatEndsInsideAValueOrRunsAway)
{
    // A character stands for its code minus 63, and a value of 32 or more says that the number
    // goes on. "_" is 32 and "~" is 63, so both demand another character, while "?" is 0 and ends
    // the number. The long rows do end, but only after more digits than a coordinate can need.
    const char *refused[] = {
        "_",   // ends inside the latitude
        "?",   // a latitude without longitude
        "??_", // the last character continues a value
        "??~",
        "__________?", // a value longer than any coordinate
        "??~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~?",
    };
    for (const char *text : refused) {
        EXPECT_THROW(decodePolyline(QString::fromLatin1(text)), PolylineFormatError) << text;
    }
    EXPECT_THROW(encodePolyline({{kNaN, 0}}), PolylineFormatError);
    // Scaled by 100000 this is 1e35, far beyond a 64-bit integer, so it must be refused before it
    // is converted.
    EXPECT_THROW(encodePolyline({{0, 1e30}}), PolylineFormatError);
}

TEST(PolylineCodec, RebuildsAPathWithOneTimeAndNoSpeed)
{
    // A polyline carries no times, so each rebuilt point gets this one moment and no "spd" key.
    const QDateTime completed = atMs(1767225600000);
    EXPECT_EQ(decodePolylineAsGeoPathJson(QString(), completed), "[]");
    EXPECT_EQ(
        decodePolylineAsGeoPathJson(QStringLiteral("_p~iF~ps|U_ulLnnqC"), completed),
        R"([{"lat":38.5,"lng":-120.2,"ts":1767225600000},{"lat":40.7,"lng":-120.95,"ts":1767225600000}])");
    // Times and speeds are dropped on the way out: the text equals the one decoded above although
    // these points carry other times and a speed.
    EXPECT_EQ(encodeTimedGeoPathAsPolyline({fix(38.5, -120.2, 1, 3.0), fix(40.7, -120.95, 2)}),
              "_p~iF~ps|U_ulLnnqC");
}

TEST(GeoDistance, HaversineAndAverageSpeed)
{
    EXPECT_EQ(haversineMeters({45.46, 9.19}, {45.46, 9.19}), 0.0);
    // One degree along a meridian on a sphere of radius 6371 km: 6371000 × π / 180 is about 111195
    // m.
    EXPECT_NEAR(haversineMeters({0, 9}, {1, 9}), 111195, 1);
    EXPECT_NEAR(haversineMeters({45.4642, 9.19}, {41.9028, 12.4964}), 477000, 5000);

    const QDateTime start = atMs(1767225600000);
    // 1000 m in 500 s is 2.0. 3 m in 1500 ms is 2.0 as well, but would be 3.0 if the time were cut
    // to whole seconds. A missing, zero or negative duration and a distance that is not finite
    // give no speed.
    const struct {
        std::optional<QDateTime> started;
        std::optional<QDateTime> completed;
        double meters;
        std::optional<double> speed;
    } cases[] = {
        {start, start.addSecs(500), 1000, 2.0},
        {start, start.addMSecs(1500), 3, 2.0},
        {std::nullopt, start, 1000, std::nullopt},
        {start, std::nullopt, 1000, std::nullopt},
        {start, start, 1000, std::nullopt},
        {start, start.addSecs(-10), 1000, std::nullopt},
        {start, start.addSecs(10), kNaN, std::nullopt},
        {start, start.addSecs(10), kInf, std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(averageSpeedMetersPerSecond(c.started, c.completed, c.meters), c.speed);
    }
}
