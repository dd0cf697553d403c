// A QR code picture for the scanner tests, drawn from libqrencode's modules:
// black modules of `scale` pixels on white with the four-module quiet zone.
// Tests that include it link libqrencode (PkgConfig::QRENCODE).
#pragma once

#include <QImage>
#include <QPainter>
#include <QString>

#include <qrencode.h>

#include <memory>

inline QImage qrCodeImage(const QString &text, int scale = 8)
{
    const QByteArray utf8 = text.toUtf8();
    const std::unique_ptr<QRcode, void (*)(QRcode *)> code(
        QRcode_encodeString8bit(utf8.constData(), 0, QR_ECLEVEL_M), &QRcode_free);
    if (!code) {
        return {};
    }
    constexpr int kQuietZone = 4;
    const int side = (code->width + 2 * kQuietZone) * scale;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            if (code->data[y * code->width + x] & 1) {
                painter.fillRect((x + kQuietZone) * scale, (y + kQuietZone) * scale, scale, scale, Qt::black);
            }
        }
    }
    return image;
}
