// The compressed cloud form of a recorded route (technician_path_points_gz):
// Base64 (standard alphabet, padded, one line) of one gzip member of the
// UTF-8 path JSON. Unlike the polyline form it keeps times and speeds.
#pragma once

#include "shared/models/geo_point.h"

#include <QList>
#include <QString>

// Ceiling of the path JSON a compressed route may inflate to (a day of fixes
// every second is a few megabytes).
inline constexpr qint64 kMaxGeoPathJsonBytes = 32LL * 1024 * 1024;

// Throws GeoPathFormatError when a point cannot be written.
QString compressGeoPathToBase64Gzip(const QList<TimedGeoPoint> &path);

// Throws on bad Base64, damaged or oversized gzip data (GzipError), bytes
// that are not UTF-8 or a bad path JSON (GeoPathFormatError).
QList<TimedGeoPoint> decompressBase64GzipGeoPath(const QString &text);
