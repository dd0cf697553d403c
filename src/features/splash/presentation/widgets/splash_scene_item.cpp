/*
 * Each setter stores a changed value, signals it and asks for a repaint; paint() then builds a
 * SplashPainter from the stored time and draws the one layer the item stands for. The texture size
 * depends on the layer and on the item's size, so setPart() and geometryChange() both recompute
 * it.
 */
#include "features/splash/presentation/widgets/splash_scene_item.h"

#include "features/splash/presentation/widgets/splash_painter.h"

#include <QPainter>

#include <cmath>

SplashSceneItem::SplashSceneItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setOpaquePainting(false);
}

void SplashSceneItem::setTime(double time)
{
    // A time that shouldRepaint turns down is not stored either, so the next one is compared with
    // the last time accepted.
    if (SplashPainter(time).shouldRepaint(SplashPainter(m_time))) {
        m_time = time;
        emit timeChanged();
        update();
    }
}

void SplashSceneItem::setPart(Layer layer)
{
    if (layer != m_layer) {
        m_layer = layer;
        emit partChanged();
        updateTextureSize();
        update();
    }
}

void SplashSceneItem::setSceneSize(const QSizeF &size)
{
    if (size != m_sceneSize) {
        m_sceneSize = size;
        emit sceneSizeChanged();
        update();
    }
}

void SplashSceneItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    updateTextureSize();
}

void SplashSceneItem::updateTextureSize()
{
    if (m_layer == Layer::Figure) {
        return; // follows the item's size by itself
    }
    // Rounding up with a minimum of 1 keeps the texture from being empty: 1920 x 1080 gives 120 x
    // 68, and an item without a size gives 1 x 1.
    setTextureSize(QSize(std::max(1, int(std::ceil(width() * kSoftLayerScale))),
                         std::max(1, int(std::ceil(height() * kSoftLayerScale)))));
}

void SplashSceneItem::paint(QPainter *painter)
{
    const SplashPainter scene(m_time);
    const QSizeF size = m_sceneSize.isEmpty() ? QSizeF(width(), height()) : m_sceneSize;
    switch (m_layer) {
    case Layer::Background:
        scene.paintBackground(*painter, size);
        break;
    case Layer::Figure: {
        // The item's own opacity (bound to the scene's figure opacity) fades
        // the layer as one picture; the item stands at its place in the scene.
        const QPointF origin = position();
        m_bands.paint(*painter, [&](QPainter &band) {
            // Moves scene coordinates to the item's own: with the item at (300, 200), that scene
            // point lands on (0, 0).
            band.translate(-origin);
            scene.paintFigureLayer(band, size, true);
        });
        break;
    }
    case Layer::Fog:
        m_bands.paint(*painter, [&](QPainter &band) { scene.paintFog(band, size); });
        break;
    }
}
