// The drawing surface of a signature pad: takes strokes from a mouse, a
// finger or a pen (a pen arrives as mouse input) while the pad is unsigned
// and paints them; once signed it paints the stored picture, scaled to fit.
// While a stroke is drawn it keeps the pointer, so that a page that scrolls
// does not take the gesture.
#pragma once

#include "features/technician/presentation/widgets/signature_pad_model.h"

#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class SignatureSurface : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SignaturePadModel *model READ model WRITE setModel NOTIFY modelChanged)

public:
    explicit SignatureSurface(QQuickItem *parent = nullptr);

    SignaturePadModel *model() const { return m_model; }
    void setModel(SignaturePadModel *model);

    void paint(QPainter *painter) override;

signals:
    void modelChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;
    void touchEvent(QTouchEvent *event) override;
    void touchUngrabEvent() override;

private:
    bool drawing() const { return m_model && !m_model->hasSignature(); }
    void begin(QPointF point);
    void extend(QPointF point);
    void end();

    QPointer<SignaturePadModel> m_model;
    QMetaObject::Connection m_strokes;
    QMetaObject::Connection m_signature;
    bool m_active = false;
    int m_touchId = -1;
};
