// The scanner factory, the ZXing decoding of a picture and the desktop
// stand-in that feeds chosen pictures and typed codes into detections.
#include "platform/qr_scanner.h"

#include "platform/file_picker.h"

#include <QDebug>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

// Result::text() as UTF-8 (std::string).
#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

namespace {

QrScanner::Factory &factory()
{
    static QrScanner::Factory current;
    return current;
}

// Pictures a phone camera or a screenshot gives.
const QStringList kImageExtensions{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                   QStringLiteral("bmp"), QStringLiteral("gif"), QStringLiteral("webp")};

// A picture file larger than this is refused unread.
constexpr qint64 kMaxImageBytes = 32 * 1024 * 1024;

QList<ScannedBarcode> decodeBytes(const QByteArray &bytes)
{
    return decodeBarcodes(QImage::fromData(bytes));
}

} // namespace

// Picks, reads and decodes on a worker; reports on the UI thread while the
// scanner exists.
QCoro::Task<void> DesktopQrScanner::runChooseImage(QPointer<DesktopQrScanner> scanner, FilePickRequest request)
{
    std::optional<PickedFile> picked;
    bool failed = false;
    try {
        QCoro::Task<std::optional<PickedFile>> picking = FilePicker::instance().pickFile(request);
        picked = co_await std::move(picking);
    } catch (const std::exception &error) {
        qWarning().noquote() << "QR picture not read:" << error.what();
        failed = true;
    }
    if (scanner && !picked) {
        scanner->setBusy(false);
    }
    if (!scanner || (!picked && !failed)) {
        co_return;
    }
    QList<ScannedBarcode> barcodes;
    if (picked) {
        const QByteArray bytes = picked->bytes;
        QFuture<QList<ScannedBarcode>> decoding = QtConcurrent::run([bytes] { return decodeBytes(bytes); });
        barcodes = co_await decoding;
        if (!scanner) {
            co_return;
        }
        scanner->setBusy(false);
    }
    if (barcodes.isEmpty()) {
        emit scanner->unreadable();
    }
    emit scanner->detected(BarcodeCapture{barcodes});
}

QList<ScannedBarcode> decodeBarcodes(const QImage &image)
{
    if (image.isNull()) {
        return {};
    }
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                static_cast<int>(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    QList<ScannedBarcode> barcodes;
    for (const ZXing::Result &result : ZXing::ReadBarcodes(view, hints)) {
        if (!result.isValid()) {
            continue;
        }
        const std::string text = result.text();
        barcodes.append(ScannedBarcode{text.empty() ? std::nullopt
                                                    : std::optional(QString::fromStdString(text))});
    }
    return barcodes;
}

std::unique_ptr<QrScanner> QrScanner::create()
{
    if (factory()) {
        return factory()();
    }
    return std::make_unique<DesktopQrScanner>();
}

void QrScanner::setFactory(Factory next)
{
    factory() = std::move(next);
}

void DesktopQrScanner::chooseImage(const QString &dialogTitle, const QString &filterName)
{
    if (m_busy) {
        return;
    }
    setBusy(true);
    // Dropped: it ends on its own and reports while the scanner exists.
    auto choosing = runChooseImage(this, FilePickRequest{.title = dialogTitle,
                                                         .filterName = filterName,
                                                         .extensions = kImageExtensions,
                                                         .maxBytes = kMaxImageBytes});
    Q_UNUSED(choosing);
}

void DesktopQrScanner::submitCode(const QString &code)
{
    emit detected(BarcodeCapture{{ScannedBarcode{code}}});
}

void DesktopQrScanner::setBusy(bool busy)
{
    if (m_busy != busy) {
        m_busy = busy;
        emit busyChanged();
    }
}
