// A QrScanner for tests: a session whose detections the test reports
// itself (report()); the desktop inputs are recorded, and a typed code is
// reported as the stand-in reports it. Installing a FakeQrScannerFactory
// makes QrScanner::create() hand out fakes and remembers the last one.
#pragma once

#include "platform/qr_scanner.h"

#include <QPointer>
#include <QStringList>

// No Q_OBJECT: it adds no signal or property of its own.
class FakeQrScanner final : public QrScanner {
public:
    using QrScanner::QrScanner;

    int imageChoices = 0;
    QStringList submitted;

    bool busy() const override { return false; }
    void chooseImage(const QString &, const QString &) override { ++imageChoices; }
    void submitCode(const QString &code) override
    {
        submitted.append(code);
        report({{ScannedBarcode{code}}});
    }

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
