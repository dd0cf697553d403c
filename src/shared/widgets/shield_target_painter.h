// The logo's mark: an orange shield with a soft shadow, carrying a white
// target (ring, four crosshair ticks, centre dot). Every proportion follows
// the width of the box it is painted into; no image file is involved.
#pragma once

#include <QPainterPath>
#include <QSizeF>

class QPainter;

class ShieldTargetPainter {
public:
    // Paints the mark into the box (0, 0, size) of the painter's current
    // coordinates.
    static void paint(QPainter &painter, const QSizeF &size);
    // The same mark without the shadow, in vector paths only (documents).
    static void paintMark(QPainter &painter, const QSizeF &size);

    // The shield outline in a box of this size.
    static QPainterPath shieldPath(const QSizeF &size);

    // Elevation of the shield's shadow, in logical pixels at any size.
    static constexpr qreal kShadowElevation = 2;
};
