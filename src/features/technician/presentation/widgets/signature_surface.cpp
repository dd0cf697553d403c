/*
 * Mouse and touch events are reduced to one stroke at a time through begin, extend and end, which
 * hand item coordinates to the model; the model's change signals then schedule the repaint.
 * m_active is shared by both kinds of input and holds from begin to end, so a press of one kind
 * starts nothing while the other draws. Painting keeps no picture of its own: it reads the model
 * each time and shows either its strokes or its stored image.
 */
#include "features/technician/presentation/widgets/signature_surface.h"

#include <QPainter>
#include <QTouchEvent>

namespace {
constexpr qreal kPictureInset = 8;
} // namespace

SignatureSurface::SignatureSurface(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptTouchEvents(true);
    setAntialiasing(true);
}

void SignatureSurface::setModel(SignaturePadModel *model)
{
    if (model == m_model) {
        return;
    }
    // The earlier model's connections go first, or its changes would still repaint this surface.
    disconnect(m_strokes);
    disconnect(m_signature);
    m_model = model;
    if (model) {
        m_strokes = connect(model, &SignaturePadModel::strokesChanged, this, [this] { update(); });
        m_signature = connect(model, &SignaturePadModel::signatureChanged, this, [this] { update(); });
    }
    emit modelChanged();
    update();
}

void SignatureSurface::paint(QPainter *painter)
{
    if (!m_model) {
        return;
    }
    if (m_model->hasSignature()) {
        const QImage &picture = m_model->signatureImage();
        if (picture.isNull()) {
            return;
        }
        // Kept clear of the pad's rounded border.
        const QRectF area =
            QRectF(QPointF(), size()).adjusted(kPictureInset, kPictureInset, -kPictureInset, -kPictureInset);
        // A surface of 316 x 116 leaves an area of 300 x 100; a picture of 100 x 50 grows to 200 x
        // 100 and is drawn from x 58, y 8.
        const QSizeF fitted = QSizeF(picture.size()).scaled(area.size(), Qt::KeepAspectRatio);
        const QRectF target(area.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(target, picture);
        return;
    }
    paintSignatureStrokes(*painter, m_model->strokes());
}

// Needs a model: callers test drawing() first, as m_model is used here unchecked.
void SignatureSurface::begin(QPointF point)
{
    m_active = true;
    setKeepMouseGrab(true);
    setKeepTouchGrab(true);
    m_model->beginStroke(point);
}

void SignatureSurface::extend(QPointF point)
{
    if (m_active && m_model) {
        m_model->extendStroke(point);
    }
}

void SignatureSurface::end()
{
    // A release can be followed by an ungrab; the second call stops here, so endStroke runs once
    // per stroke.
    if (!m_active) {
        return;
    }
    m_active = false;
    m_touchId = -1;
    setKeepMouseGrab(false);
    setKeepTouchGrab(false);
    if (m_model) {
        m_model->endStroke();
    }
}

void SignatureSurface::mousePressEvent(QMouseEvent *event)
{
    if (!drawing() || m_active) {
        event->ignore();
        return;
    }
    begin(event->position());
    event->accept();
}

void SignatureSurface::mouseMoveEvent(QMouseEvent *event)
{
    extend(event->position());
}

void SignatureSurface::mouseReleaseEvent(QMouseEvent *event)
{
    // The last position must go in before end(), since extend does nothing once m_active is false.
    extend(event->position());
    end();
}

void SignatureSurface::mouseUngrabEvent()
{
    end();
}

void SignatureSurface::touchEvent(QTouchEvent *event)
{
    // One finger draws; further fingers are ignored while it does.
    for (const QEventPoint &point : event->points()) {
        switch (point.state()) {
        case QEventPoint::Pressed:
            if (drawing() && !m_active) {
                m_touchId = point.id();
                begin(point.position());
            }
            break;
        case QEventPoint::Updated:
            if (point.id() == m_touchId) {
                extend(point.position());
            }
            break;
        case QEventPoint::Released:
            if (point.id() == m_touchId) {
                extend(point.position());
                end();
            }
            break;
        default:
            break;
        }
    }
    // m_active counts too, so a stroke begun before the pad became signed keeps its events until
    // it ends.
    event->setAccepted(m_active || drawing());
}

void SignatureSurface::touchUngrabEvent()
{
    end();
}
