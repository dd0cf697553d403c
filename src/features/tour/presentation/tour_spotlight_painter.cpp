/*
 * Paints the tour's backdrop from three properties, each of whose setters ignores an unchanged
 * value and otherwise requests a repaint. paint() passes them to the static paintBackdrop(), which
 * does all the drawing and takes a null spotlight to mean a plain dimmed canvas.
 */
#include "features/tour/presentation/tour_spotlight_painter.h"

#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>

TourSpotlightPainter::TourSpotlightPainter(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void TourSpotlightPainter::setSpotlight(const QRectF &rect)
{
    if (rect == m_spotlight) {
        return;
    }
    m_spotlight = rect;
    emit spotlightChanged();
    update();
}

void TourSpotlightPainter::setHasSpotlight(bool has)
{
    if (has == m_hasSpotlight) {
        return;
    }
    m_hasSpotlight = has;
    emit spotlightChanged();
    update();
}

void TourSpotlightPainter::setRadius(qreal radius)
{
    if (qFuzzyCompare(radius, m_radius)) {
        return;
    }
    m_radius = radius;
    emit radiusChanged();
    update();
}

void TourSpotlightPainter::paint(QPainter *painter)
{
    paintBackdrop(*painter, size(), m_hasSpotlight ? &m_spotlight : nullptr, m_radius);
}

namespace {
// The strokes that make the blurred glow: (extra width on each side, share
// of the glow's strength), a Gaussian of sigma 10 sampled outwards.
struct GlowBand {
    qreal spread;
    qreal strength;
};
const std::array<GlowBand, 6> &glowBands()
{
    // Computed once, on the first call, and shared by later paints.
    static const std::array<GlowBand, 6> bands = [] {
        std::array<GlowBand, 6> made{};
        const qreal sigma = 10;
        for (std::size_t i = 0; i < made.size(); ++i) {
            const qreal spread = 1 + 5.0 * static_cast<qreal>(i);
            // The spreads run 1, 6, 11, 16, 21, 26; the strength falls from about 0.348 at 1 to
            // about 0.012 at 26.
            made[i] = {spread, 0.35 * std::exp(-(spread * spread) / (2 * sigma * sigma))};
        }
        return made;
    }();
    return bands;
}
} // namespace

void TourSpotlightPainter::paintBackdrop(QPainter &painter, const QSizeF &size, const QRectF *spotlight,
                                         qreal radius)
{
    QColor dim(0x06, 0x0B, 0x18);
    dim.setAlphaF(0.86);
    const QRectF canvas(QPointF(0, 0), size);
    if (!spotlight) {
        painter.fillRect(canvas, dim);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath hole;
    hole.addRoundedRect(*spotlight, radius, radius);
    QPainterPath outside;
    outside.addRect(canvas);
    // The same path serves as fill and as clip, so neither the dimming nor the glow enters the
    // hole.
    outside = outside.subtracted(hole);
    painter.fillPath(outside, dim);

    painter.save();
    painter.setClipPath(outside);
    QColor gold(0xC9, 0xA2, 0x4B);
    for (const GlowBand &band : glowBands()) {
        QColor shade = gold;
        shade.setAlphaF(0.75 * band.strength);
        // The pen is centred on the hole's edge and its inner half is clipped, so a band reaches 1
        // + spread outwards, from 2 to 27 pixels. The bands overlap, which makes the glow
        // strongest at the edge.
        painter.setPen(QPen(shade, 2 + 2 * band.spread));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(hole);
    }
    QColor edge = gold;
    edge.setAlphaF(0.75);
    // Drawn last, over the bands, as a crisp line of which the outer pixel remains visible.
    painter.setPen(QPen(edge, 2));
    painter.drawPath(hole);
    // Takes the clip and the pen back off the caller's painter.
    painter.restore();
}
