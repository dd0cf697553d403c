// Painting the shield and its target with QPainter paths.
#include "shared/widgets/shield_target_painter.h"

#include "core/theme/app_colors.h"

#include <QImage>
#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Three box blurs of the alpha channel approximate a Gaussian of this
// sigma (in image pixels); the colour channels follow the alpha, as the
// image is one premultiplied colour.
void blurPremultiplied(QImage &image, qreal sigma)
{
    // The window is 2 * radius + 1 pixels wide. A sigma of 3.6 gives 3.384, rounded to radius 3
    // and a window of 7; the floor of 1 keeps a small sigma from blurring nothing.
    const int radius = std::max(1, qRound(sigma * 0.94)); // three passes of this radius ≈ sigma
    const int w = image.width();
    const int h = image.height();
    // One buffer serves rows and columns alike, so it has the length of the longer side.
    std::vector<int> line(std::max(w, h));
    for (int pass = 0; pass < 3; ++pass) {
        for (int horizontal = 1; horizontal >= 0; --horizontal) {
            const int lines = horizontal ? h : w;
            const int length = horizontal ? w : h;
            // The four bytes of a pixel get the same blur, which keeps the colour channels in step
            // with the alpha as the premultiplied format requires.
            for (int c = 0; c < 4; ++c) {
                for (int l = 0; l < lines; ++l) {
                    auto at = [&](int i) -> uchar & {
                        const int x = horizontal ? i : l;
                        const int y = horizontal ? l : i;
                        return image.scanLine(y)[x * 4 + c];
                    };
                    for (int i = 0; i < length; ++i) {
                        // The results overwrite the image in place, so the window has to read from
                        // a copy of the untouched line.
                        line[i] = at(i);
                    }
                    int sum = 0;
                    for (int i = -radius; i <= radius; ++i) {
                        // Samples beyond the ends count as 0, as if the image went on transparent;
                        // the divisor stays the full window, so the edges fade out.
                        sum += (i >= 0 && i < length) ? line[i] : 0;
                    }
                    for (int i = 0; i < length; ++i) {
                        at(i) = static_cast<uchar>(sum / (2 * radius + 1));
                        const int out = i - radius;
                        const int in = i + radius + 1;
                        // Moves the window on by one pixel instead of adding it up anew, so the
                        // cost does not grow with the radius. With radius 3 at i = 10, sample 7
                        // leaves and sample 14 enters.
                        sum += (in < length ? line[in] : 0) - (out >= 0 ? line[out] : 0);
                    }
                }
            }
        }
    }
}

// The shield's soft shadow: the outline filled with the shadow colour,
// blurred and moved down a little, as a surface lifted by the elevation
// casts it under a light from above.
void paintShadow(QPainter &painter, const QPainterPath &shield)
{
    const qreal elevation = ShieldTargetPainter::kShadowElevation;
    // Paint in device pixels so the blur is as fine as the target.
    const QTransform device = painter.deviceTransform();
    // The length of the transformed x axis is the scale even when the painter is rotated. The
    // floor keeps a collapsed transform from giving a scale of 0.
    const qreal scale = std::max(std::hypot(device.m11(), device.m12()), 0.01);
    // Room for the blur to run out: at elevation 2 the margin is 6 units. At scale 3 the three
    // passes of radius 3 spread 9 pixels, or 3 units, and the shift down adds 1.
    const qreal margin = elevation * 3;
    const QRectF bounds = shield.boundingRect().adjusted(-margin, -margin, margin, margin);
    const QSize pixels(qCeil(bounds.width() * scale), qCeil(bounds.height() * scale));
    if (pixels.isEmpty()) {
        return;
    }
    QImage shadow(pixels, QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the blur touches the image's pixels directly.
        QPainter p(&shadow);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        // Brings the corner of the enlarged bounds to the image's origin and lowers the shape by
        // half the elevation. It follows the scaling, so the offsets are in logical units.
        p.translate(-bounds.topLeft() + QPointF(0, elevation / 2));
        p.fillPath(shield, AppColors::withOpacity(AppColors::shieldShadow, 0.3));
    }
    // Sigma is 1.2 logical units at elevation 2; multiplied by the scale it is in image pixels, so
    // the shadow looks equally soft at any resolution.
    blurPremultiplied(shadow, elevation * 0.6 * scale);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Drawn into the logical bounds, the image is scaled back by the painter's own transform and
    // lands at about one image pixel per device pixel.
    painter.drawImage(bounds, shadow);
    painter.restore();
}

} // namespace

QPainterPath ShieldTargetPainter::shieldPath(const QSizeF &size)
{
    const qreal w = size.width();
    const qreal h = size.height();
    // Runs clockwise from the top centre; the straight sides keep 8 % of the width free on the
    // left and right, and the two curves meet in the bottom tip.
    QPainterPath path(QPointF(0.5 * w, 0));
    path.lineTo(0.92 * w, 0.16 * h);
    path.lineTo(0.92 * w, 0.54 * h);
    path.cubicTo(0.92 * w, 0.82 * h, 0.72 * w, 0.96 * h, 0.5 * w, h);
    path.cubicTo(0.28 * w, 0.96 * h, 0.08 * w, 0.82 * h, 0.08 * w, 0.54 * h);
    path.lineTo(0.08 * w, 0.16 * h);
    path.closeSubpath();
    return path;
}

void ShieldTargetPainter::paint(QPainter &painter, const QSizeF &size)
{
    if (size.isEmpty()) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintShadow(painter, shieldPath(size));
    painter.restore();
    // The mark goes on last, so it covers the part of the shadow that lies under the shield.
    paintMark(painter, size);
}

void ShieldTargetPainter::paintMark(QPainter &painter, const QSizeF &size)
{
    if (size.isEmpty()) {
        return;
    }
    const qreal w = size.width();
    const qreal h = size.height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shieldPath(size), QColor::fromRgba(AppColors::accentOrange));

    // Only the centre's height follows the box height; radius, ticks and strokes are shares of the
    // width, so the ring stays round in a box that is not square.
    const QPointF c(0.5 * w, 0.46 * h);
    const qreal r = 0.2 * w;
    QPen pen(Qt::white, 0.05 * w, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(c, r, r);
    const qreal outside = 0.09 * w;
    const qreal inside = 0.03 * w;
    // With a width of 100 the ring's stroke covers 17.5 to 22.5 from the centre, and each tick
    // runs from 29 to 17, so it crosses the ring. The round caps add another 2.5 at both ends.
    painter.drawLine(QPointF(c.x(), c.y() - r - outside), QPointF(c.x(), c.y() - r + inside));
    painter.drawLine(QPointF(c.x(), c.y() + r + outside), QPointF(c.x(), c.y() + r - inside));
    painter.drawLine(QPointF(c.x() - r - outside, c.y()), QPointF(c.x() - r + inside, c.y()));
    painter.drawLine(QPointF(c.x() + r + outside, c.y()), QPointF(c.x() + r - inside, c.y()));

    // Without a pen the dot keeps its radius of 3.5 % of the width; the ring's pen would add 2.5 %
    // to it.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(c, 0.035 * w, 0.035 * w);
    painter.restore();
}
