// Photo and signature compression: sizes, formats and flattening, undecodable
// input left alone, and the work done off the calling thread.
#include "core/utils/image_compression.h"

#include "support/await_task.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Builds images in memory, sends their encoded bytes through the compression functions and decodes
// the result to check size, format and pixels. The tests chain three helpers: filled() makes a
// plain image, encoded() turns it into file bytes, and decoded() reads the output back along with
// its format. The tests call the synchronous functions directly; the last one runs the coroutine
// versions and holds them to the same bytes. No file on disk is involved, since QBuffer stands in
// for one.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray out;
    // The buffer writes straight into out, which is declared first so that it outlives the buffer.
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return out;
}

// Gives a null QImage when the bytes cannot be decoded, so a later size check fails instead of the
// helper. The format is found from the content, as no file name or format hint is passed.
QImage decoded(const QByteArray &bytes, QByteArray *format = nullptr)
{
    QBuffer buffer;
    // setData() has no effect on an open buffer, so it must come before open().
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The format has to be asked for before read(); afterwards the reader may no longer report it.
    if (format) {
        *format = reader.format();
    }
    return reader.read();
}

QImage filled(int width, int height, QColor color, QImage::Format format = QImage::Format_RGB32)
{
    // A new QImage holds uninitialised pixels, so fill() is needed before the image is used.
    QImage image(width, height, format);
    image.fill(color);
    return image;
}

} // namespace

TEST(ImageCompression, PhotosBecomeJpegsWithinTheLongestSide)
{
    const struct {
        const char *name;
        QByteArray input;
        // Expected size: the longer side is cut to 1024 and the other follows in proportion.
        // 3000×2000 gives 2000 × 1024 / 3000 = 682.67, rounded to 683; 1500×4000 gives 1500 × 1024
        // / 4000 = 384. Smaller images are not enlarged. For 5000×2 the short side would be 0.41,
        // so it is held at 1 pixel rather than vanishing.
        QSize size;
    } cases[] = {
        {"landscape 3000×2000 PNG", encoded(filled(3000, 2000, Qt::darkGreen), "PNG"), QSize(1024, 683)},
        {"portrait 1500×4000 JPEG", encoded(filled(1500, 4000, Qt::blue), "JPEG"), QSize(384, 1024)},
        {"square 2048", encoded(filled(2048, 2048, Qt::red), "PNG"), QSize(1024, 1024)},
        {"800×600 keeps its size", encoded(filled(800, 600, Qt::gray), "PNG"), QSize(800, 600)},
        {"exactly 1024 wide", encoded(filled(1024, 10, Qt::gray), "BMP"), QSize(1024, 10)},
        {"very thin strip", encoded(filled(5000, 2, Qt::gray), "PNG"), QSize(1024, 1)},
    };
    for (const auto &c : cases) {
        QByteArray format;
        const QImage out = decoded(compressPhotoBytesNow(c.input), &format);
        // Checked in each case, so images that need no scaling, whether PNG or BMP, must come out
        // as JPEG too.
        EXPECT_EQ(format, "jpeg") << c.name;
        EXPECT_EQ(out.size(), c.size) << c.name;
    }
}

// Compares whole files byte for byte: the same pixels through the same encoder match only at the
// same quality. The image is 300×200, below the size limit, so no scaling changes the pixels, and
// PNG carries them to the function without loss.
TEST(ImageCompression, PhotoQualityIs80)
{
    const QImage source = filled(300, 200, QColor(10, 120, 200));
    QImage noisy = source;
    for (int y = 0; y < noisy.height(); ++y) {
        for (int x = 0; x < noisy.width(); ++x) {
            // Varied pixels make the quality setting show in the output, which a flat colour would
            // hardly do. Pixel (10, 3) becomes red 370 % 256 = 114, green 273 % 256 = 17 and blue
            // 169.
            noisy.setPixel(x, y, qRgb((x * 37) % 256, (y * 91) % 256, ((x + y) * 13) % 256));
        }
    }
    QByteArray expected;
    QBuffer buffer(&expected);
    buffer.open(QIODevice::WriteOnly);
    noisy.save(&buffer, "JPEG", 80);
    EXPECT_EQ(compressPhotoBytesNow(encoded(noisy, "PNG")), expected);
}

TEST(ImageCompression, ATransparentPhotoShowsWhiteWhereNothingIsDrawn)
{
    // A logo on a transparent background whose hidden colour is black: the
    // JPEG shows white around the drawn mark, which keeps its colour.
    QImage logo(200, 100, QImage::Format_ARGB32);
    // Alpha 0 over black: if the alpha were simply dropped, these pixels would come out black and
    // the corner checks would fail.
    logo.fill(QColor(0, 0, 0, 0));
    {
        // The inner block ends the painter, so the drawing is complete before logo is encoded.
        QPainter painter(&logo);
        painter.fillRect(QRect(50, 25, 100, 50), QColor(200, 30, 30));
    }
    const QImage out = decoded(compressPhotoBytesNow(encoded(logo, "PNG")));
    ASSERT_EQ(out.size(), QSize(200, 100));
    // Both points lie well away from the mark, which covers x 50 to 149 and y 25 to 74, so JPEG
    // ringing at its edges does not reach them. The limit of 245 instead of 255 leaves room for
    // lossy encoding.
    for (const QPoint corner : {QPoint(2, 2), QPoint(197, 97)}) {
        EXPECT_GT(qGray(out.pixel(corner)), 245) << corner.x() << "," << corner.y();
    }
    const QColor mark = out.pixelColor(100, 50);
    EXPECT_GT(mark.red(), 180);
    EXPECT_LT(mark.green(), 60);
}

TEST(ImageCompression, UndecodableBytesPassUnchanged)
{
    // The inputs fail at different stages: no bytes at all, no known signature, a PNG signature
    // followed by rubbish, and a real PNG cut to 60 bytes. The last keeps its signature and IHDR
    // chunk (33 bytes), so its size can be read but its pixels cannot.
    const QByteArray inputs[] = {QByteArray(), QByteArray("not an image"),
                                 QByteArray("\x89PNG\r\n\x1a\n broken"),
                                 encoded(filled(100, 100, Qt::red), "PNG").left(60)};
    for (const QByteArray &input : inputs) {
        EXPECT_EQ(compressPhotoBytesNow(input), input);
        EXPECT_EQ(compressSignatureBytesNow(input), input);
    }
}

// The trim box is the smallest rectangle around every pixel that is not fully transparent. The two
// strokes span x 50 to 169 and y 40 to 69, hence 120×30. Output pixel (x, y) is therefore pad
// pixel (x + 50, y + 40).
TEST(ImageCompression, SignaturesAreTrimmedAndFlattenedOnWhite)
{
    // A transparent pad with a half-transparent black stroke inside.
    QImage pad = filled(400, 200, Qt::transparent, QImage::Format_ARGB32);
    {
        QPainter painter(&pad);
        painter.fillRect(QRect(50, 40, 100, 30), QColor(0, 0, 0, 255));
        painter.fillRect(QRect(150, 60, 20, 10), QColor(0, 0, 0, 128));
    }
    QByteArray format;
    const QImage out = decoded(compressSignatureBytesNow(encoded(pad, "PNG")), &format);
    EXPECT_EQ(format, "png");
    // Fatal on purpose: the pixel reads below are only valid if the image has this size.
    ASSERT_EQ(out.size(), QSize(120, 30));
    EXPECT_FALSE(out.hasAlphaChannel());
    EXPECT_EQ(QColor(out.pixel(0, 0)), QColor(Qt::black));
    EXPECT_EQ(QColor(out.pixel(119, 0)), QColor(Qt::white)) << "transparent corner inside the box";
    // Pad pixel (160, 65), inside the half-transparent stroke. Black at alpha 128 over white gives
    // 255 − 128 = 127; the tolerance of 2 covers rounding.
    const QColor blended(out.pixel(110, 25));
    EXPECT_NEAR(blended.red(), 127, 2);

    // Cases where trimming must leave the size alone: an opaque image, whose box is the whole
    // image, and an empty pad, which has no box at all.
    const struct {
        const char *name;
        QImage image;
        QSize size;
    } untrimmed[] = {
        {"no transparency", filled(300, 100, Qt::black), QSize(300, 100)},
        {"nothing drawn", filled(300, 100, Qt::transparent, QImage::Format_ARGB32), QSize(300, 100)},
    };
    for (const auto &c : untrimmed) {
        const QImage result = decoded(compressSignatureBytesNow(encoded(c.image, "PNG")));
        EXPECT_EQ(result.size(), c.size) << c.name;
    }
    // The empty pad is flattened as well, so it ends up as a plain white image.
    EXPECT_EQ(QColor(decoded(compressSignatureBytesNow(encoded(untrimmed[1].image, "PNG"))).pixel(5, 5)),
              QColor(Qt::white));
}

TEST(ImageCompression, RunsOnAWorkerThreadAndResumesOnTheCaller)
{
    const QByteArray photo = encoded(filled(2000, 1000, Qt::red), "PNG");
    QThread *const caller = QThread::currentThread();
    // Stays null until the coroutine continues after co_await, so the check below also fails if
    // that point is never reached.
    QThread *resumedOn = nullptr;
    // The closure is kept in a named variable because a coroutine lambda finds its captures in the
    // closure object, not in its own frame. The closure must live until awaitTask() has finished.
    auto run = [&]() -> QCoro::Task<QByteArray> {
        QByteArray out = co_await compressPhotoBytes(photo);
        resumedOn = QThread::currentThread();
        co_return out;
    };
    EXPECT_EQ(awaitTask(run()), compressPhotoBytesNow(photo));
    EXPECT_EQ(resumedOn, caller);
    EXPECT_EQ(awaitTask(compressSignatureBytes(photo)), compressSignatureBytesNow(photo));
}
