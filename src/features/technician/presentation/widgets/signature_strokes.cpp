/*
 * Paints signature strokes and exports them as a PNG cropped to the drawing. The export measures
 * the bounds of all points, sizes a transparent picture with a margin of one pen width on each
 * side, and paints through the same function that any other painter can be given, with an offset
 * that moves the drawing into the picture. Empty input and a failed encoding both give an empty
 * result.
 */
#include "features/technician/presentation/widgets/signature_strokes.h"

#include "core/utils/local_image_bytes.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <limits>

namespace {

QPen signaturePen()
{
    QPen pen(QColor::fromRgba(kSignaturePenColor), kSignaturePenWidth);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// The limits start reversed, so the first point replaces all four. The maxima need lowest(),
// because min() of a floating type is a tiny positive number and would be wrong for negative
// coordinates.
struct Bounds {
    qreal minX = std::numeric_limits<qreal>::max();
    qreal minY = std::numeric_limits<qreal>::max();
    qreal maxX = std::numeric_limits<qreal>::lowest();
    qreal maxY = std::numeric_limits<qreal>::lowest();
    bool empty = true;
};

Bounds boundsOf(const QList<SignatureStroke> &strokes)
{
    Bounds bounds;
    for (const SignatureStroke &stroke : strokes) {
        for (const QPointF &point : stroke) {
            bounds.minX = std::min(bounds.minX, point.x());
            bounds.minY = std::min(bounds.minY, point.y());
            bounds.maxX = std::max(bounds.maxX, point.x());
            bounds.maxY = std::max(bounds.maxY, point.y());
            bounds.empty = false;
        }
    }
    return bounds;
}

} // namespace

void paintSignatureStrokes(QPainter &painter, const QList<SignatureStroke> &strokes, QPointF offset)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(signaturePen());
    painter.setBrush(Qt::NoBrush);
    for (const SignatureStroke &stroke : strokes) {
        if (stroke.isEmpty()) {
            continue;
        }
        // A tap has no line to draw; the round cap of the pen makes the point a visible dot.
        if (stroke.size() == 1) {
            painter.drawPoint(stroke.first() + offset);
            continue;
        }
        // Quadratic pieces through the midpoints: each recorded point pulls
        // the line towards it, which smooths the corners of fast strokes.
        QPainterPath path(stroke.first() + offset);
        // For (0,0), (10,0), (10,10) the first piece ends at (5,0), and the second bends around
        // (10,0) to (10,5). The pieces stop at the last midpoint, so the closing line is needed to
        // reach (10,10).
        for (qsizetype i = 1; i < stroke.size(); ++i) {
            const QPointF control = stroke[i - 1] + offset;
            const QPointF middle = (stroke[i - 1] + stroke[i]) / 2 + offset;
            path.quadTo(control, middle);
        }
        path.lineTo(stroke.last() + offset);
        painter.drawPath(path);
    }
    painter.restore();
}

QSize signatureExportSize(const QList<SignatureStroke> &strokes)
{
    const Bounds bounds = boundsOf(strokes);
    if (bounds.empty) {
        return {};
    }
    // The margin keeps the outer half of the pen inside the picture. It also gives a single point,
    // whose extent is 0, a size of two pen widths each way.
    return {static_cast<int>(std::floor(bounds.maxX - bounds.minX + 2 * kSignaturePenWidth)),
            static_cast<int>(std::floor(bounds.maxY - bounds.minY + 2 * kSignaturePenWidth))};
}

QByteArray exportSignaturePng(const QList<SignatureStroke> &strokes)
{
    const QSize size = signatureExportSize(strokes);
    if (size.isEmpty()) {
        return {};
    }
    const Bounds bounds = boundsOf(strokes);
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it must be filled before painting.
    picture.fill(Qt::transparent);
    {
        // The block ends the painter before the picture is encoded.
        QPainter painter(&picture);
        // Moves the smallest x and y to one pen width from the edge, wherever on the surface the
        // user drew.
        paintSignatureStrokes(painter, strokes,
                              QPointF(kSignaturePenWidth - bounds.minX, kSignaturePenWidth - bounds.minY));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG")) {
        return {};
    }
    return png;
}

std::optional<QByteArray> _decodeSavedSignature(const QString &value)
{
    return decodeLocalImageBytes(value);
}
