// Image decoding with QImageReader under an allocation limit.
#include "core/pdf/pdf_images.h"

#include <QBuffer>
#include <QImageReader>

#include <cmath>

// Reads the image's size before decoding, so that a large picture is reduced during the read and
// not after it.
QImage decodeDocumentImage(const QByteArray &bytes, const QSizeF &largestBox)
{
    if (bytes.isEmpty()) {
        return {};
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kDocumentImageAllocationMb);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && !size.isEmpty() && largestBox.width() > 0 && largestBox.height() > 0) {
        const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
        // The reader's size and scaled size refer to the stored pixels, before the turn. With a 72
        // x 144 point box and a quarter-turned 3000 x 2000 image, the box becomes 144 x 72 points,
        // 600 x 300 dots, and the read is scaled to 450 x 300.
        const QSizeF stored = turned ? largestBox.transposed() : largestBox;
        const QSizeF dots(stored.width() * 300 / 72, stored.height() * 300 / 72);
        const QSize needed = QSizeF(size).scaled(dots, Qt::KeepAspectRatio).toSize().expandedTo(QSize(1, 1));
        if (needed.width() < size.width()) {
            reader.setScaledSize(needed);
        }
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return {};
    }
    return image;
}
