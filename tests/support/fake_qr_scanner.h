// A QrScanner for tests: a session whose detections the test reports
// itself (report()), without a camera; picture choices and attached previews
// are counted. Installing a FakeQrScannerFactory makes QrScanner::create()
// hand out fakes and remembers the last one.
#pragma once

#include "platform/qr_scanner.h"

#include <QPointer>

// No Q_OBJECT: it adds no signal or property of its own.
class FakeQrScanner final : public QrScanner {
public:
    using QrScanner::QrScanner;

    int imageChoices = 0;
    int previews = 0;

    bool busy() const override { return false; }
    bool cameraAvailable() const override { return false; }
    void attachPreview(QObject *) override { ++previews; }
    void chooseImage(const QString &, const QString &) override { ++imageChoices; }

    void report(const BarcodeCapture &capture) { emit detected(capture); }
};

class FakeQrScannerFactory {
public:
    FakeQrScannerFactory()
    {
        QrScanner::setFactory([this] {
            auto scanner = std::make_unique<FakeQrScanner>();
            last = scanner.get();
            ++created;
            return scanner;
        });
    }
    ~FakeQrScannerFactory() { QrScanner::setFactory({}); }
    FakeQrScannerFactory(const FakeQrScannerFactory &) = delete;
    FakeQrScannerFactory &operator=(const FakeQrScannerFactory &) = delete;

    QPointer<FakeQrScanner> last;
    int created = 0;
};
