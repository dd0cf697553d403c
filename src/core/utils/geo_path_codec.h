// The path JSON of a recorded route: a JSON array of {"lat", "lng", "ts",
// "spd"} objects, keys in that order, no whitespace, "spd" only when the
// speed is known. It is the local form of a route (the campaign's
// technician_path_json) and the payload of its compressed cloud form.
//
// Writing is byte-exact, so every device produces the same text for the same
// route: doubles as the shortest text that reads back as the same value,
// whole values with ".0", exponent form below 1e-6 and from 1e21 on; "ts" in
// whole milliseconds since the Unix epoch.
#pragma once

#include "shared/models/geo_point.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <stdexcept>

// Text that is not a path JSON, or a point that cannot be written.
class GeoPathFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The path JSON of the points. Throws GeoPathFormatError when a coordinate or
// speed is not finite or a timestamp is invalid.
QString encodeGeoPath(const QList<TimedGeoPoint> &path);

// The points of a path JSON; a null or empty text is an empty path. Throws
// GeoPathFormatError on text that is not JSON, not an array of objects, or
// has an element without numeric "lat"/"lng", without an integer "ts" within
// ±8,640,000,000,000,000 ms, or with a "spd" that is neither null nor a
// number. No bad element is dropped silently.
QList<TimedGeoPoint> decodeGeoPath(const QString &text);

// The object text of one point, as encodeGeoPath writes it.
QString timedGeoPointToJson(const TimedGeoPoint &point);
// One point from a decoded JSON value; throws GeoPathFormatError as above.
TimedGeoPoint timedGeoPointFromJson(const QJsonValue &value);

// A double as the path JSON writes it (shortest round-trip text, whole
// values with ".0"). Throws GeoPathFormatError for NaN and infinities.
QString formatPathDouble(double value);
