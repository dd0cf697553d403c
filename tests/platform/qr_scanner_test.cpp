// The file picker's checks and the QR scanner: decoding pictures and camera
// frames made with libqrencode (the text exactly, blanks and letter case
// kept; planar, semi-planar and packed RGB frames), a picture or frame
// without a code, the chosen picture reported as a detection, a cancelled
// choice reporting nothing, a file that is too large or of another kind
// refused unread, frames decoded off the UI thread, and a machine without a
// camera (this one) left with the picture reader.
#include "platform/file_picker.h"
#include "platform/qr_frame_decoder.h"
#include "platform/qr_scanner.h"

#include "support/await_task.h"
#include "support/fake_file_picker.h"
#include "support/qr_image.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include <gtest/gtest.h>

namespace {

// A scanner asks for the camera on a thread of its own, which a quick test
// can outlive: the process waits for that answer before it ends, so the
// thread is idle when the statics go.
class CameraProbeSettles : public ::testing::Environment {
public:
    void TearDown() override { cameraProbe().waitForFinished(); }
};
const auto *const cameraProbeSettles = ::testing::AddGlobalTestEnvironment(new CameraProbeSettles);

// A camera frame of the picture in the given format: the luminance and
// neutral chroma for the YUV formats, the pixels for the RGB one.
QVideoFrame frameOf(const QImage &picture, QVideoFrameFormat::PixelFormat format)
{
    const QSize size(picture.width() & ~1, picture.height() & ~1);
    QVideoFrame frame(QVideoFrameFormat(size, format));
    if (!frame.map(QVideoFrame::WriteOnly)) {
        return {};
    }
    if (format == QVideoFrameFormat::Format_XRGB8888) {
        const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
            uchar *out = frame.bits(0) + y * frame.bytesPerLine(0);
            for (int x = 0; x < size.width(); ++x) {
                out[4 * x] = 0xFF;
                out[4 * x + 1] = uchar(qRed(row[x]));
                out[4 * x + 2] = uchar(qGreen(row[x]));
                out[4 * x + 3] = uchar(qBlue(row[x]));
            }
        }
    } else {
        const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
        for (int y = 0; y < size.height(); ++y) {
            memcpy(frame.bits(0) + y * frame.bytesPerLine(0), grey.constScanLine(y), size_t(size.width()));
        }
        for (int plane = 1; plane < frame.planeCount(); ++plane) {
            memset(frame.bits(plane), 128, size_t(frame.mappedBytes(plane)));
        }
    }
    frame.unmap();
    return frame;
}

TEST(QrScannerTest, DecodesTheTextOfAQrPictureExactly)
{
    for (const QString &text : {QStringLiteral("ABC"), QStringLiteral(" abc 12 "), QStringLiteral("Postazione/P1?x#y"),
                                QStringLiteral("città")}) {
        const QList<ScannedBarcode> barcodes = decodeBarcodes(qrCodeImage(text));
        ASSERT_EQ(barcodes.size(), 1) << text.toStdString();
        EXPECT_EQ(barcodes.first().rawValue, text) << text.toStdString();
    }
    QImage blank(200, 200, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_TRUE(decodeBarcodes(blank).isEmpty());
    EXPECT_TRUE(decodeBarcodes(QImage()).isEmpty());
}

TEST(QrScannerTest, DecodesCameraFramesOfEveryKind)
{
    const QImage code = qrCodeImage(QStringLiteral("QR-R01 città"));
    QImage blank(200, 200, QImage::Format_RGB32);
    blank.fill(Qt::white);
    for (const QVideoFrameFormat::PixelFormat format :
         {QVideoFrameFormat::Format_YUV420P, QVideoFrameFormat::Format_NV12, QVideoFrameFormat::Format_NV21,
          QVideoFrameFormat::Format_YUV422P, QVideoFrameFormat::Format_XRGB8888}) {
        const QVideoFrame frame = frameOf(code, format);
        ASSERT_TRUE(frame.isValid()) << format;
        const QList<ScannedBarcode> barcodes = decodeBarcodes(frame);
        ASSERT_EQ(barcodes.size(), 1) << format;
        EXPECT_EQ(barcodes.first().rawValue, QStringLiteral("QR-R01 città")) << format;
        EXPECT_TRUE(decodeBarcodes(frameOf(blank, format)).isEmpty()) << format;
    }
    EXPECT_TRUE(decodeBarcodes(QVideoFrame()).isEmpty());
}

TEST(QrScannerTest, TheFrameDecoderWorksOffTheUiThreadAndReportsOnlyCodes)
{
    QrFrameDecoder decoder;
    QSignalSpy decoded(&decoder, &QrFrameDecoder::decoded);
    QImage blank(200, 200, QImage::Format_RGB32);
    blank.fill(Qt::white);

    // A frame without a code reports nothing; the decoder is free again.
    decoder.submit(frameOf(blank, QVideoFrameFormat::Format_NV12));
    EXPECT_TRUE(decoder.busy());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !decoder.busy(); }, 10000));
    EXPECT_TRUE(decoded.isEmpty());

    // While one frame is decoded, the next is dropped, not queued.
    decoder.submit(frameOf(qrCodeImage(QStringLiteral("first")), QVideoFrameFormat::Format_NV12));
    decoder.submit(frameOf(qrCodeImage(QStringLiteral("second")), QVideoFrameFormat::Format_NV12));
    ASSERT_TRUE(decoded.wait(10000));
    QTest::qWait(100);
    ASSERT_EQ(decoded.size(), 1);
    EXPECT_EQ(decoded.first().first().value<BarcodeCapture>(), (BarcodeCapture{{ScannedBarcode{QStringLiteral("first")}}}));
}

TEST(QrScannerTest, WithoutACameraTheScannerIsThePictureReader)
{
    // This machine has no camera: the scanner says so and a preview starts
    // nothing.
    const std::unique_ptr<QrScanner> scanner = QrScanner::create();
    EXPECT_FALSE(scanner->cameraAvailable());
    QVideoSink sink;
    QSignalSpy detected(scanner.get(), &QrScanner::detected);
    scanner->attachPreview(&sink);
    scanner->attachPreview(nullptr);
    sink.setVideoFrame(frameOf(qrCodeImage(QStringLiteral("QR-R01")), QVideoFrameFormat::Format_NV12));
    QTest::qWait(200);
    EXPECT_TRUE(detected.isEmpty());
}

TEST(QrScannerTest, TypedEntryOnlyUnderTheDevelopmentSetting)
{
    const struct {
        const char *value;
        bool enabled;
    } cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"true", false}, {" 1", false}, {"1", true}};
    for (const auto &c : cases) {
        if (c.value) {
            qputenv("VANTORO_DEV_TYPED_QR", c.value);
        } else {
            qunsetenv("VANTORO_DEV_TYPED_QR");
        }
        EXPECT_EQ(typedQrEntryEnabled(), c.enabled) << (c.value ? c.value : "(unset)");
    }
    qunsetenv("VANTORO_DEV_TYPED_QR");
}

TEST(QrScannerTest, AcceptsOnlyTheOfferedExtensions)
{
    const FilePickRequest images{.title = {}, .filterName = {}, .extensions = {"png", "jpg"}, .maxBytes = 10};
    const struct {
        const char *path;
        bool accepted;
    } cases[] = {{"/tmp/a.png", true}, {"/tmp/a.PNG", true}, {"/tmp/a.jpg", true},
                 {"/tmp/a.png.exe", false}, {"/tmp/png", false}, {"/tmp/a.jpeg", false}};
    for (const auto &c : cases) {
        EXPECT_EQ(FilePicker::accepts(images, QString::fromLatin1(c.path)), c.accepted) << c.path;
    }
    EXPECT_TRUE(FilePicker::accepts(FilePickRequest{}, QStringLiteral("/tmp/any.thing")));
}

TEST(QrScannerTest, ReadsAPickedFileWithinItsLimit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("code.png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("0123456789");
    file.close();

    FilePickRequest request{.title = {}, .filterName = {}, .extensions = {"png"}, .maxBytes = 10};
    EXPECT_EQ(awaitTask(FilePicker::readPicked(request, path)).bytes, QByteArray("0123456789"));
    request.maxBytes = 9;
    EXPECT_THROW(awaitTask(FilePicker::readPicked(request, path)), FilePickError);
    request.maxBytes = 10;
    request.extensions = {QStringLiteral("jpg")};
    EXPECT_THROW(awaitTask(FilePicker::readPicked(request, path)), FilePickError);
    request.extensions = {};
    EXPECT_THROW(awaitTask(FilePicker::readPicked(request, dir.filePath(QStringLiteral("missing.png")))),
                 FilePickError);
}

TEST(QrScannerTest, AChosenPictureIsReportedAsADetection)
{
    QTemporaryDir dir;
    const QString withCode = dir.filePath(QStringLiteral("station.png"));
    ASSERT_TRUE(qrCodeImage(QStringLiteral("QR-R01")).save(withCode));
    const QString withoutCode = dir.filePath(QStringLiteral("blank.png"));
    QImage blank(120, 120, QImage::Format_RGB32);
    blank.fill(Qt::white);
    ASSERT_TRUE(blank.save(withoutCode));

    FakeFilePicker picker;
    picker.answers = {withCode, FakeFilePicker::Cancel{}, withoutCode, FakeFilePicker::Fail{QStringLiteral("gone")}};
    const std::unique_ptr<QrScanner> scanner = QrScanner::create();
    QSignalSpy detected(scanner.get(), &QrScanner::detected);
    QSignalSpy unreadable(scanner.get(), &QrScanner::unreadable);
    const auto waitIdle = [&] { return QTest::qWaitFor([&] { return !scanner->busy(); }, 10000); };

    scanner->chooseImage(QStringLiteral("Scegli immagine"), QString());
    EXPECT_TRUE(scanner->busy());
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(detected.size(), 1);
    EXPECT_EQ(detected.takeFirst().first().value<BarcodeCapture>(),
              (BarcodeCapture{{ScannedBarcode{QStringLiteral("QR-R01")}}}));
    EXPECT_EQ(picker.requests.first().title, QStringLiteral("Scegli immagine"));
    EXPECT_TRUE(picker.requests.first().extensions.contains(QStringLiteral("png")));

    // Cancelled: nothing reported.
    scanner->chooseImage(QString(), QString());
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(detected.isEmpty());
    EXPECT_TRUE(unreadable.isEmpty());

    // No code in the picture, and a picture that cannot be read: a detection
    // without barcodes, and unreadable().
    for (int i = 0; i < 2; ++i) {
        scanner->chooseImage(QString(), QString());
        ASSERT_TRUE(waitIdle());
        ASSERT_EQ(detected.size(), 1);
        EXPECT_TRUE(detected.takeFirst().first().value<BarcodeCapture>().barcodes.isEmpty());
    }
    EXPECT_EQ(unreadable.size(), 2);
}

} // namespace
