// Photo and signature compression with QImage, on a worker thread.
#include "core/utils/image_compression.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QThreadPool>
#include <QtConcurrent>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <optional>

namespace {

std::optional<QImage> decode(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) {
        return std::nullopt;
    }
    return image;
}

QByteArray encode(const QImage &image, const char *format, int quality)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format, quality)) {
        return {};
    }
    return out;
}

// The smallest rectangle holding every pixel that is not fully transparent;
// the whole image when it has no alpha channel or nothing is drawn.
QRect drawnArea(const QImage &image)
{
    if (!image.hasAlphaChannel()) {
        return image.rect();
    }
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    int left = argb.width();
    int right = -1;
    int top = argb.height();
    int bottom = -1;
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0) {
        return image.rect();
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// One shared worker: image work is occasional and memory-hungry, so it runs
// one at a time.
QThreadPool &imagePool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool();
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pool;
}

} // namespace

QByteArray compressPhotoBytesNow(const QByteArray &bytes)
{
    const auto decoded = decode(bytes);
    if (!decoded) {
        return bytes;
    }
    QImage image = *decoded;
    const int width = image.width();
    const int height = image.height();
    if (std::max(width, height) > kPhotoMaxSide) {
        const QSize target =
            width >= height
                ? QSize(kPhotoMaxSide, std::max(1, qRound(double(height) * kPhotoMaxSide / width)))
                : QSize(std::max(1, qRound(double(width) * kPhotoMaxSide / height)), kPhotoMaxSide);
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    if (image.hasAlphaChannel()) {
        // JPEG has no transparency: what shows through it (a logo's or a
        // badge's background) is white, as on the printed page, not the
        // black of the colour values transparent pixels carry.
        QImage flattened(image.size(), QImage::Format_RGB32);
        flattened.fill(Qt::white);
        QPainter painter(&flattened);
        painter.drawImage(0, 0, image);
        painter.end();
        image = flattened;
    }
    const QByteArray jpeg = encode(image, "JPEG", kPhotoJpegQuality);
    return jpeg.isEmpty() ? bytes : jpeg;
}

QByteArray compressSignatureBytesNow(const QByteArray &bytes)
{
    const auto decoded = decode(bytes);
    if (!decoded) {
        return bytes;
    }
    const QImage trimmed = decoded->copy(drawnArea(*decoded));
    QImage flattened(trimmed.size(), QImage::Format_RGB32);
    flattened.fill(Qt::white);
    {
        QPainter painter(&flattened);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(0, 0, trimmed);
    }
    const QByteArray png = encode(flattened, "PNG", -1);
    return png.isEmpty() ? bytes : png;
}

// The future is made before the co_await: GCC 12 destroys temporaries of a
// co_await expression twice, and the lambda holds a reference-counted copy.
QCoro::Task<QByteArray> compressPhotoBytes(QByteArray bytes)
{
    QFuture<QByteArray> work =
        QtConcurrent::run(&imagePool(), [bytes] { return compressPhotoBytesNow(bytes); });
    co_return co_await work;
}

QCoro::Task<QByteArray> compressSignatureBytes(QByteArray bytes)
{
    QFuture<QByteArray> work =
        QtConcurrent::run(&imagePool(), [bytes] { return compressSignatureBytesNow(bytes); });
    co_return co_await work;
}
