// The barcode scanner of the QR unlock: one scanning session that reports
// each detection (the barcodes seen at once) through detected(). Only codes
// decoded from a picture are reported: the frames of a live camera
// (QtMultimedia), where the device has one, and a picture file the user
// chooses. Nothing typed is a detection; the development setting that lets a
// developer type a code (typedQrEntryEnabled) is the sheet's, not the
// scanner's. Tests replace the factory with a fake
// (tests/support/fake_qr_scanner.h).
#pragma once

#include "platform/file_picker.h"

#include <QFuture>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVideoFrame>

#include <functional>
#include <memory>
#include <optional>

// One barcode of a detection; rawValue is none when the code holds no text.
struct ScannedBarcode {
    std::optional<QString> rawValue;

    bool operator==(const ScannedBarcode &) const = default;
};

// What one detection saw.
struct BarcodeCapture {
    QList<ScannedBarcode> barcodes;

    bool operator==(const BarcodeCapture &) const = default;
};

// The barcodes in a picture, in the decoder's order (none when it holds no
// readable code or is no picture).
QList<ScannedBarcode> decodeBarcodes(const QImage &image);
// The same for a camera frame: the luminance plane of a planar or
// semi-planar YUV frame is read as it is, other formats through QImage.
// May run on any thread.
QList<ScannedBarcode> decodeBarcodes(const QVideoFrame &frame);

// The development setting VANTORO_DEV_TYPED_QR=1: the QR sheet also takes a
// code typed by hand. Off unless the variable is exactly "1"; never for the
// field, where the scan proves the technician stood at the station.
bool typedQrEntryEnabled();

class QrScanner : public QObject {
    Q_OBJECT
    // A chosen picture is being read and decoded.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The device has a camera to scan with (false until the camera probe
    // has answered).
    Q_PROPERTY(bool cameraAvailable READ cameraAvailable NOTIFY cameraAvailableChanged)

public:
    using Factory = std::function<std::unique_ptr<QrScanner>()>;

    using QObject::QObject;

    virtual bool busy() const = 0;
    virtual bool cameraAvailable() const = 0;

    // Starts the camera into the preview's video sink (a QVideoSink: the
    // VideoOutput's) and decodes its frames; each frame with a code is a
    // detection. Nothing without a camera or a sink.
    virtual void attachPreview(QObject *videoSink) = 0;
    // Lets the user choose a picture (the dialog titled and filtered by the
    // texts given) and reports the barcodes decoded from it. A cancelled
    // choice reports nothing; a picture that cannot be read or holds no code
    // reports a detection without barcodes and unreadable().
    virtual void chooseImage(const QString &dialogTitle, const QString &filterName) = 0;

    // A new session of the process-wide kind: the camera scanner unless a
    // test replaced the factory.
    static std::unique_ptr<QrScanner> create();
    // Replaces the factory (an empty one restores the camera scanner).
    static void setFactory(Factory factory);

signals:
    void detected(const BarcodeCapture &capture);
    // The chosen picture held no readable code, or could not be read.
    void unreadable();
    void busyChanged();
    void cameraAvailableChanged();
};

// Whether the device has a camera. QtMultimedia's first device query loads
// its backend, which takes a good part of a second, so it runs once per
// process on a worker thread: startCameraProbe() starts it (the program
// does at start-up, so that the QR sheet never waits on the UI thread), and
// cameraProbe() gives its answer, starting it when nothing has yet.
void startCameraProbe();
QFuture<bool> cameraProbe();

class QCamera;
class QMediaCaptureSession;
class QrFrameDecoder;
class QVideoSink;

// The scanner over QtMultimedia's camera, the file picker and ZXing. Without
// a camera (none attached, no multimedia backend) it is the picture reader
// alone.
class CameraQrScanner final : public QrScanner {
    Q_OBJECT

public:
    explicit CameraQrScanner(QObject *parent = nullptr);
    ~CameraQrScanner() override;

    bool busy() const override { return m_busy; }
    bool cameraAvailable() const override { return m_cameraAvailable; }
    void attachPreview(QObject *videoSink) override;
    void chooseImage(const QString &dialogTitle, const QString &filterName) override;

private:
    static QCoro::Task<void> runChooseImage(QPointer<CameraQrScanner> scanner, FilePickRequest request);
    void setBusy(bool busy);

    bool m_busy = false;
    bool m_cameraAvailable = false;
    // The camera asked for before the probe answered.
    QPointer<QObject> m_pendingSink;
    std::unique_ptr<QrFrameDecoder> m_decoder;
    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QCamera> m_camera;
    QPointer<QVideoSink> m_sink;
};
