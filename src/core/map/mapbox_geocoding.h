// Reverse geocoding of a position to the box of the place (town or village)
// around it, on the geocoding service of the map settings (MapboxConfig):
// GET <geocoding host>/geocoding/v5/mapbox.places/<longitude>,<latitude>.json
// ?types=place&access_token=<token>, 6 s time-out. Any failure (network,
// time-out, a status other than 200, an answer of the wrong shape) gives no
// box and no message: the prefetch then simply does not run.
#pragma once

#include "core/map/geo_bounds.h"

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class MapboxGeocoding {
public:
    static constexpr int timeoutMs = 6000;
    // Half the side of the box around a place known only by its centre.
    static constexpr double centreHalfSize = 0.03;

    // The box of the place at the position, or none. UI thread only.
    static QCoro::Task<std::optional<GeoBounds>> reversePlaceBounds(double latitude, double longitude);

    // The request's URL for the position with the settings in use.
    static QString placeUrl(double latitude, double longitude);
    // A coordinate in the shortest decimal form that reads back as the same
    // double, an integral value with ".0" ("9.19", "45.0", "-0.5").
    static QString coordinateText(double value);
    // The box an answer body gives: the first feature's "bbox" [west, south,
    // east, north], else its "center" [longitude, latitude] widened by
    // centreHalfSize; none for anything else. An entry that is not a finite
    // number, or a "bbox" that is not a list, gives none.
    static std::optional<GeoBounds> placeBoundsFromAnswer(const QByteArray &body);
};
