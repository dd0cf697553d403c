// The positions of a planned route in KML text: the coordinates of extension
// track elements (<gx:coord>) when there are any, else those of the standard
// <coordinates> elements (points, lines, rings), in document order. Nothing
// else of the document is interpreted.
//
// The text is not read as XML: the route elements are found by their literal
// opening and closing tags. A declaration, a DTD, an entity reference or a
// stray "&" anywhere else in the file therefore costs no point, and nothing
// is ever expanded or fetched.
#pragma once

#include "shared/models/geo_point.h"

#include <QList>
#include <QString>

// Never throws. Tags match without regard to case; a tag with attributes or
// blanks inside its angle brackets is not a route tag. A track element gives
// one point from its first two blank-separated numbers (longitude,
// latitude); a coordinates element gives one point per blank-separated
// "longitude,latitude[,...]" tuple. Unparsable elements and tuples are
// skipped one by one.
QList<GeoPoint> parseKmlCoordinates(const QString &text);
