// The QR code of the technician devices card: libqrencode lays a text out as
// a square of modules and _QrPainter paints the dark ones itself, in black
// without anti-aliasing, each enlarged by half a pixel so that neighbouring
// modules leave no hairline between them. The light modules are not drawn:
// the white box around the view shows through. A text the encoder refuses
// (empty, too long) paints nothing.
#pragma once

#include <QList>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The dark modules of `text` as a QR code laid out in a square of `side`
// logical pixels from the origin; empty when the encoder gives no code.
QList<QRectF> qrCodeModules(const QString &text, qreal side);

class _QrPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(QrPainter)

    // The text to encode (Item already has a property "data").
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

public:
    explicit _QrPainter(QQuickItem *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);

    // The code fills the shorter side of the item, from its top left.
    void paint(QPainter *painter) override;

signals:
    void textChanged();

private:
    QString m_text;
};
