// The scanner factory, the ZXing decoding of pictures and camera frames,
// and the scanner that feeds the camera's frames and chosen pictures into
// detections.
#include "platform/qr_scanner.h"

#include "platform/file_picker.h"
#include "platform/qr_frame_decoder.h"

#include <QCamera>
#include <QCameraDevice>
#include <QDebug>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPointer>
#include <QThreadPool>
#include <QVideoSink>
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

// The codes in 8-bit luminance rows.
QList<ScannedBarcode> decodeLuminance(const uchar *bits, int width, int height, qsizetype bytesPerLine)
{
    const ZXing::ImageView view(bits, width, height, ZXing::ImageFormat::Lum, static_cast<int>(bytesPerLine));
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

// Formats whose first plane is the frame's luminance, one byte a pixel.
bool firstPlaneIsLuminance(QVideoFrameFormat::PixelFormat format)
{
    switch (format) {
    case QVideoFrameFormat::Format_YUV420P:
    case QVideoFrameFormat::Format_YUV422P:
    case QVideoFrameFormat::Format_YV12:
    case QVideoFrameFormat::Format_NV12:
    case QVideoFrameFormat::Format_NV21:
    case QVideoFrameFormat::Format_IMC1:
    case QVideoFrameFormat::Format_IMC2:
    case QVideoFrameFormat::Format_IMC3:
    case QVideoFrameFormat::Format_IMC4:
    case QVideoFrameFormat::Format_Y8:
        return true;
    default:
        return false;
    }
}

} // namespace

// Picks, reads and decodes on a worker; reports on the UI thread while the
// scanner exists.
QCoro::Task<void> CameraQrScanner::runChooseImage(QPointer<CameraQrScanner> scanner, FilePickRequest request)
{
    std::optional<PickedFile> picked;
    bool failed = false;
    try {
        QCoro::Task<std::optional<PickedFile>> picking = FilePicker::instance().pickFile(request);
        picked = co_await std::move(picking);
    } catch (const std::exception &error) {
        qWarning().noquote() << "[QR] immagine non letta:" << error.what();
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
    return decodeLuminance(grey.constBits(), grey.width(), grey.height(), grey.bytesPerLine());
}

QList<ScannedBarcode> decodeBarcodes(const QVideoFrame &source)
{
    if (!source.isValid()) {
        return {};
    }
    if (!firstPlaneIsLuminance(source.pixelFormat())) {
        return decodeBarcodes(source.toImage());
    }
    QVideoFrame frame = source;
    if (!frame.map(QVideoFrame::ReadOnly)) {
        return {};
    }
    QList<ScannedBarcode> barcodes = decodeLuminance(frame.bits(0), frame.width(), frame.height(), frame.bytesPerLine(0));
    frame.unmap();
    return barcodes;
}

void startCameraProbe()
{
    cameraProbe();
}

QFuture<bool> cameraProbe()
{
    // Started once, on a thread of its own that stays for the process (the
    // backend it loads keeps what it made there); no camera attached, or no
    // multimedia backend, is the null device.
    static QThreadPool thread;
    static const QFuture<bool> probe = [] {
        thread.setMaxThreadCount(1);
        thread.setExpiryTimeout(-1);
        return QtConcurrent::run(&thread, [] { return !QMediaDevices::defaultVideoInput().isNull(); });
    }();
    return probe;
}

bool typedQrEntryEnabled()
{
    return qEnvironmentVariable("VANTORO_DEV_TYPED_QR") == QLatin1String("1");
}

std::unique_ptr<QrScanner> QrScanner::create()
{
    if (factory()) {
        return factory()();
    }
    return std::make_unique<CameraQrScanner>();
}

void QrScanner::setFactory(Factory next)
{
    factory() = std::move(next);
}

CameraQrScanner::CameraQrScanner(QObject *parent)
    : QrScanner(parent), m_decoder(std::make_unique<QrFrameDecoder>())
{
    connect(m_decoder.get(), &QrFrameDecoder::decoded, this, &QrScanner::detected);
    QFuture<bool> probe = cameraProbe();
    if (probe.isFinished()) {
        m_cameraAvailable = probe.result();
        return;
    }
    // Answered on this (the UI) thread, while the scanner exists.
    (void)probe.then(this, [this](bool available) {
        m_cameraAvailable = available;
        if (available) {
            emit cameraAvailableChanged();
            if (m_pendingSink) {
                attachPreview(m_pendingSink);
            }
        }
    });
}

CameraQrScanner::~CameraQrScanner()
{
    if (m_camera) {
        m_camera->stop();
    }
    if (m_sink) {
        disconnect(m_sink, nullptr, m_decoder.get(), nullptr);
    }
}

void CameraQrScanner::attachPreview(QObject *videoSink)
{
    auto *sink = qobject_cast<QVideoSink *>(videoSink);
    if (!m_cameraAvailable) {
        m_pendingSink = sink;
        return;
    }
    if (!sink || sink == m_sink) {
        return;
    }
    if (m_sink) {
        disconnect(m_sink, nullptr, m_decoder.get(), nullptr);
    }
    m_sink = sink;
    if (!m_camera) {
        m_camera = std::make_unique<QCamera>(QMediaDevices::defaultVideoInput());
        m_session = std::make_unique<QMediaCaptureSession>();
        m_session->setCamera(m_camera.get());
        connect(m_camera.get(), &QCamera::errorOccurred, this, [](QCamera::Error, const QString &text) {
            qWarning().noquote() << "[QR] fotocamera non disponibile:" << text;
        });
    }
    m_session->setVideoSink(sink);
    // The sink may report frames from the backend's thread: the decoder
    // takes them on its own (the UI) thread.
    connect(sink, &QVideoSink::videoFrameChanged, m_decoder.get(), &QrFrameDecoder::submit, Qt::QueuedConnection);
    m_camera->start();
}

void CameraQrScanner::chooseImage(const QString &dialogTitle, const QString &filterName)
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

void CameraQrScanner::setBusy(bool busy)
{
    if (m_busy != busy) {
        m_busy = busy;
        emit busyChanged();
    }
}
