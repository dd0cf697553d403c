// The file picker's checks and the desktop QR scanner: decoding pictures
// made with libqrencode (the text exactly, blanks and letter case kept), a
// picture without a code, the chosen picture and the typed code reported on
// the same detection path, a cancelled choice reporting nothing, and a file
// that is too large or of another kind refused unread.
#include "platform/file_picker.h"
#include "platform/qr_scanner.h"

#include "support/await_task.h"
#include "support/fake_file_picker.h"
#include "support/qr_image.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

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

TEST(QrScannerTest, TheDesktopStandInReportsPicturesAndTypedCodesAsDetections)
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

    // A typed code, exactly as typed (also the empty text).
    scanner->submitCode(QStringLiteral(" R01 "));
    scanner->submitCode(QString());
    ASSERT_EQ(detected.size(), 2);
    EXPECT_EQ(detected.at(0).first().value<BarcodeCapture>().barcodes.first().rawValue, QStringLiteral(" R01 "));
    EXPECT_EQ(detected.at(1).first().value<BarcodeCapture>().barcodes.first().rawValue, QString());
}

} // namespace
