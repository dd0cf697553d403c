// The bands of a layer: views of the target's rows and their tasks.
#include "features/splash/presentation/widgets/banded_layer_painter.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>
#include <QTransform>

#include <algorithm>
#include <cassert>

class BandedLayerPainter::Band : public QRunnable {
public:
    Band() { setAutoDelete(false); }

    // Points the band at rows [top, bottom) of `target`; keeps the view (and
    // the paint engine Qt keeps with it) while the target stays the same.
    void aim(QImage &target, int top, int bottom)
    {
        assert(0 <= top && top < bottom && bottom <= target.height());
        uchar *const first = target.bits() + qsizetype(top) * target.bytesPerLine();
        if (m_rows.constBits() != first || m_rows.height() != bottom - top ||
            m_rows.width() != target.width() || m_rows.bytesPerLine() != target.bytesPerLine() ||
            m_rows.format() != target.format()) {
            m_rows = QImage(first, target.width(), bottom - top, target.bytesPerLine(), target.format());
        }
        m_rows.setDevicePixelRatio(target.devicePixelRatio());
        m_top = top;
    }

    void prepare(const QPainter &painter, const std::function<void(QPainter &)> *paintLayer, QSemaphore *done)
    {
        // From the layer's coordinates to the target's device pixels, moved
        // up to the band's first row, and back to device-independent pixels
        // (the band's painter scales by the device pixel ratio itself).
        const qreal ratio = m_rows.devicePixelRatio();
        m_transform = painter.deviceTransform() * QTransform::fromTranslate(0, -m_top) *
                      QTransform::fromScale(1 / ratio, 1 / ratio);
        m_clipped = painter.hasClipping();
        m_clip = m_clipped ? painter.clipBoundingRect() : QRectF();
        m_hints = painter.renderHints();
        m_opacity = painter.opacity();
        m_mode = painter.compositionMode();
        m_paintLayer = paintLayer;
        m_done = done;
    }

    void run() override
    {
        {
            QPainter painter(&m_rows);
            painter.setRenderHints(m_hints);
            painter.setTransform(m_transform);
            if (m_clipped) {
                painter.setClipRect(m_clip);
            }
            painter.setOpacity(m_opacity);
            painter.setCompositionMode(m_mode);
            (*m_paintLayer)(painter);
        }
        m_done->release();
    }

private:
    QImage m_rows;
    int m_top = 0;
    QTransform m_transform;
    bool m_clipped = false;
    QRectF m_clip;
    QPainter::RenderHints m_hints;
    qreal m_opacity = 1;
    QPainter::CompositionMode m_mode = QPainter::CompositionMode_SourceOver;
    const std::function<void(QPainter &)> *m_paintLayer = nullptr;
    QSemaphore *m_done = nullptr;
};

BandedLayerPainter::BandedLayerPainter(int maxBands)
{
    const int bands = maxBands > 0 ? maxBands : std::clamp(QThread::idealThreadCount(), 1, kMaxBands);
    for (int i = 0; i < bands; ++i) {
        m_bands.push_back(std::make_unique<Band>());
    }
}

// Every paint() waits for its bands, so none is running here.
BandedLayerPainter::~BandedLayerPainter() = default;

int BandedLayerPainter::bandsFor(int rows) const
{
    return std::clamp(rows / kMinBandRows, 1, int(m_bands.size()));
}

void BandedLayerPainter::paint(QPainter &painter, const std::function<void(QPainter &)> &paintLayer)
{
    QPaintDevice *const device = painter.device();
    QThreadPool *const pool = QThreadPool::globalInstance();
    const int type = device ? device->devType() : QInternal::UnknownDevice;
    const int bands = device ? bandsFor(device->height()) : 1;
    // The bands take a clip as a rectangle.
    const bool clipIsRect = !painter.hasClipping() || painter.clipRegion().rectCount() <= 1;
    if (bands == 1 || (type != QInternal::Image && type != QInternal::Pixmap) || !painter.paintEngine() ||
        painter.paintEngine()->type() != QPaintEngine::Raster || pool->contains(QThread::currentThread()) ||
        !clipIsRect) {
        paintLayer(painter);
        return;
    }
    // The bands paint into the image itself; a pixmap (Qt Quick's software
    // renderer paints into one) keeps its pixels out of reach, so they paint
    // into an image of its size that is then laid over it. Only a layer
    // laid over what is there can be painted apart from it.
    QImage *target = nullptr;
    if (type == QInternal::Image && static_cast<QImage *>(device)->isDetached()) {
        // A shared image would be copied by bits(), away from the painter's.
        target = static_cast<QImage *>(device);
    } else if (painter.compositionMode() == QPainter::CompositionMode_SourceOver) {
        if (m_apart.size() != QSize(device->width(), device->height())) {
            m_apart = QImage(device->width(), device->height(), QImage::Format_ARGB32_Premultiplied);
        }
        m_apart.setDevicePixelRatio(device->devicePixelRatio());
        m_apart.fill(Qt::transparent);
        target = &m_apart;
    } else {
        paintLayer(painter);
        return;
    }
    const int rows = target->height();
    for (int i = 0; i < bands; ++i) {
        Band &band = *m_bands[std::size_t(i)];
        band.aim(*target, rows * i / bands, rows * (i + 1) / bands);
        band.prepare(painter, &paintLayer, &m_done);
    }
    for (int i = 0; i < bands; ++i) {
        pool->start(m_bands[std::size_t(i)].get());
    }
    m_done.acquire(bands);
    if (target == &m_apart) {
        // The bands took the painter's opacity and clip already.
        painter.save();
        painter.resetTransform();
        painter.setOpacity(1);
        painter.setClipping(false);
        painter.drawImage(QPointF(0, 0), m_apart);
        painter.restore();
    }
}
