/*
 * Turns a text into rectangles, one per dark module of its QR code, and fills them in black.
 * Nothing is cached: each paint encodes the text again for the item's current size, so setText()
 * just stores the text and asks for a repaint.
 */
#include "qr_code_view.h"

#include <QPainter>

#include <qrencode.h>

#include <memory>

QList<QRectF> qrCodeModules(const QString &text, qreal side)
{
    const QByteArray utf8 = text.toUtf8();
    if (utf8.isEmpty() || side <= 0) {
        return {};
    }
    // Version chosen by the encoder for the length, level M, byte mode for
    // any text (an address holds lower-case letters).
    const std::unique_ptr<QRcode, void (*)(QRcode *)> code(
        QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
    if (!code || code->width <= 0) {
        return {};
    }
    const int count = code->width;
    // Example: 29 modules on a side of 290 give 10 per module; the fourth column starts at 30 and
    // its rectangles are 10.5 wide.
    const qreal module = side / count;
    QList<QRectF> dark;
    for (int y = 0; y < count; ++y) {
        for (int x = 0; x < count; ++x) {
            // One byte per module, row after row. The lowest bit means dark; libqrencode uses the
            // other bits for its own marks, so the whole byte must not be tested.
            if (code->data[y * count + x] & 1) {
                dark.append(QRectF(x * module, y * module, module + 0.5, module + 0.5));
            }
        }
    }
    return dark;
}

_QrPainter::_QrPainter(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(false);
}

void _QrPainter::setText(const QString &text)
{
    if (text != m_text) {
        m_text = text;
        emit textChanged();
        update();
    }
}

void _QrPainter::paint(QPainter *painter)
{
    const qreal side = qMin(width(), height());
    painter->setRenderHint(QPainter::Antialiasing, false);
    // An outline would widen each module beyond its rectangle.
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::black);
    for (const QRectF &rect : qrCodeModules(m_text, side)) {
        painter->drawRect(rect);
    }
}
