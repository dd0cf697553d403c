// Encoded polylines (the published algorithm at precision 5) of route
// positions: the cloud form technician_path_encoded, and the rebuilding of a
// path JSON from it when the compressed form is missing or damaged. Times and
// speeds are not carried.
#pragma once

#include "shared/models/geo_point.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <stdexcept>

// A polyline text that ends inside a value, or whose values are absurd.
class PolylineFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Empty list → empty text. Throws PolylineFormatError for a coordinate that
// is not finite or lies beyond ±85,899 degrees (no decoder could read it).
QString encodePolyline(const QList<GeoPoint> &points);
// Empty text → empty list. Throws PolylineFormatError when the text ends in
// the middle of a value, when a latitude has no longitude, or when a value
// runs over more than 7 characters (35 bits; real coordinates need at most
// 6), which no encoder produces.
QList<GeoPoint> decodePolyline(const QString &text);

QString encodeTimedGeoPathAsPolyline(const QList<TimedGeoPoint> &path);
// The path JSON of the decoded positions, each with the one given time and
// no speed.
QString decodePolylineAsGeoPathJson(const QString &text, const QDateTime &time);
