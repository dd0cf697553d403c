// The tour's backdrop: the screen dimmed (#060B18 at 86 %) with a rounded
// hole around the spotlight and a soft golden glow (#C9A24B at 75 %) just
// outside the hole's edge. The glow is a 2-pixel stroke blurred ahead of time:
// its falloff is drawn as a few wider strokes of decreasing strength, clipped
// to the outside of the hole, so no blur runs per frame.
#pragma once

#include <QQuickPaintedItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

class TourSpotlightPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QRectF spotlight READ spotlight WRITE setSpotlight NOTIFY spotlightChanged)
    Q_PROPERTY(bool hasSpotlight READ hasSpotlight WRITE setHasSpotlight NOTIFY spotlightChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)

public:
    explicit TourSpotlightPainter(QQuickItem *parent = nullptr);

    QRectF spotlight() const { return m_spotlight; }
    void setSpotlight(const QRectF &rect);
    bool hasSpotlight() const { return m_hasSpotlight; }
    void setHasSpotlight(bool has);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);

    void paint(QPainter *painter) override;
    // Paints a backdrop of `size` (the item's paint, usable without an item).
    static void paintBackdrop(QPainter &painter, const QSizeF &size, const QRectF *spotlight, qreal radius);

signals:
    void spotlightChanged();
    void radiusChanged();

private:
    QRectF m_spotlight;
    bool m_hasSpotlight = false;
    qreal m_radius = 14;
};
