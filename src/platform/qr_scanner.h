// The barcode scanner of the QR unlock: one scanning session that reports
// each detection (the barcodes seen at once, possibly none) through
// detected(). A phone streams its camera frames to the decoder; this machine
// has no camera, so the desktop stand-in decodes a picture the user chooses
// with the file picker, or takes a code typed by hand, and reports either as
// a detection on the same path. Tests replace the factory with a fake
// (tests/support/fake_qr_scanner.h).
#pragma once

#include "platform/file_picker.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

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

class QrScanner : public QObject {
    Q_OBJECT
    // A chosen picture is being read and decoded.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    using Factory = std::function<std::unique_ptr<QrScanner>()>;

    using QObject::QObject;

    virtual bool busy() const = 0;

    // Desktop stand-in: lets the user choose a picture (the dialog titled and
    // filtered by the texts given) and reports the barcodes decoded from it.
    // A cancelled choice reports nothing; a picture that cannot be read
    // reports a detection without barcodes and unreadable().
    Q_INVOKABLE virtual void chooseImage(const QString &dialogTitle, const QString &filterName) = 0;
    // Desktop stand-in: reports the typed text as the one barcode of a
    // detection, exactly as typed.
    Q_INVOKABLE virtual void submitCode(const QString &code) = 0;

    // A new session of the process-wide kind: the desktop stand-in unless a
    // test replaced the factory.
    static std::unique_ptr<QrScanner> create();
    // Replaces the factory (an empty one restores the desktop stand-in).
    static void setFactory(Factory factory);

signals:
    void detected(const BarcodeCapture &capture);
    // The chosen picture held no readable code, or could not be read.
    void unreadable();
    void busyChanged();
};

// The desktop stand-in over the file picker and ZXing.
class DesktopQrScanner final : public QrScanner {
    Q_OBJECT

public:
    using QrScanner::QrScanner;

    bool busy() const override { return m_busy; }
    void chooseImage(const QString &dialogTitle, const QString &filterName) override;
    void submitCode(const QString &code) override;

private:
    static QCoro::Task<void> runChooseImage(QPointer<DesktopQrScanner> scanner, FilePickRequest request);
    void setBusy(bool busy);

    bool m_busy = false;
};
