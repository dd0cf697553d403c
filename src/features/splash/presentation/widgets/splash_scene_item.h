// One layer of the splash scene (its `part`) as a Qt Quick item: the ground, the figure
// or the fog of SplashPainter at the item's `time`. The soft layers (ground
// and fog) are painted into a texture of a fraction of the item's size,
// which the scene graph stretches with smoothing; the figure is painted at
// full resolution. The figure and the fog are painted in bands on several
// threads (BandedLayerPainter). The item repaints only when its time changes.
#pragma once

#include "features/splash/presentation/widgets/banded_layer_painter.h"

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class SplashSceneItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double time READ time WRITE setTime NOTIFY timeChanged)
    Q_PROPERTY(Layer part READ part WRITE setPart NOTIFY partChanged)
    // The size of the whole scene; the figure layer's item covers only the
    // figure's part of it (SplashPainter::figureBounds), at its own position
    // in the scene.
    Q_PROPERTY(QSizeF sceneSize READ sceneSize WRITE setSceneSize NOTIFY sceneSizeChanged)

public:
    enum class Layer { Background, Figure, Fog };
    Q_ENUM(Layer)

    // The soft layers' texture is this fraction of the item's size.
    static constexpr double kSoftLayerScale = 0.0625;

    explicit SplashSceneItem(QQuickItem *parent = nullptr);

    double time() const { return m_time; }
    void setTime(double time);
    Layer part() const { return m_layer; }
    void setPart(Layer layer);
    QSizeF sceneSize() const { return m_sceneSize; }
    void setSceneSize(const QSizeF &size);

    void paint(QPainter *painter) override;

signals:
    void timeChanged();
    void partChanged();
    void sceneSizeChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void updateTextureSize();

    double m_time = 0;
    Layer m_layer = Layer::Background;
    QSizeF m_sceneSize;
    BandedLayerPainter m_bands;
};
