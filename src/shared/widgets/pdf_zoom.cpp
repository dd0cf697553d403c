/*
 * Holds zoom factors to their range and works out the scroll position that goes with a change of
 * zoom, without keeping any state.
 */
#include "shared/widgets/pdf_zoom.h"

#include <algorithm>
#include <cmath>

qreal PdfZoom::clamp(qreal zoom)
{
    // NaN would pass through std::clamp, so a value that is not finite becomes the minimum.
    return std::isfinite(zoom) ? std::clamp(zoom, kMinimum, kMaximum) : kMinimum;
}

qreal PdfZoom::afterDoubleTap(qreal zoom)
{
    return clamp(zoom) > kMinimum + 0.01 ? kMinimum : kDoubleTap;
}

QPointF PdfZoom::keepPoint(QPointF contentPosition, QPointF viewPoint, qreal from, qreal to)
{
    const qreal factor = clamp(to) / clamp(from);
    // At zoom 1 to 2, position 100 and view point 50 give (100 + 50) * 2 - 50 = 250.
    const QPointF kept = (contentPosition + viewPoint) * factor - viewPoint;
    return {std::max<qreal>(0, kept.x()), std::max<qreal>(0, kept.y())};
}
