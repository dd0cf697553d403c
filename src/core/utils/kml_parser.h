// The positions of a planned route in KML text: the coordinates of extension
// track elements (<gx:coord>) when there are any, else those of the standard
// <coordinates> elements (points, lines, rings), in document order. Nothing
// else of the document is interpreted.
//
// The text is read as XML without a DTD: a document that declares one yields
// no points, entities other than the five predefined ones are errors, and at
// the first error reading stops with the points found before it.
#pragma once

#include "shared/models/geo_point.h"

#include <QList>
#include <QString>

// Never throws. Element names match without regard to case; elements with
// attributes are not route elements. A track element gives one point from
// its first two blank-separated numbers (longitude, latitude); a coordinates
// element gives one point per blank-separated "longitude,latitude[,...]"
// tuple. Unparsable elements and tuples are skipped one by one.
QList<GeoPoint> parseKmlCoordinates(const QString &text);
