// Backs the QR unlock sheet of one station (QrScanSheet.qml): its scanner
// session (created with the sheet, gone with it) and the one code it
// returns. On each detection: ignored once a code was taken (`handled`),
// when it holds no barcode, or when its first barcode has no text or an
// empty one; otherwise the first barcode's text, exactly as read, is taken
// and the sheet closes. Closing the sheet by any other means returns none.
// Codes come only from the scanner (the camera's frames, a chosen picture);
// a typed code is taken only under the development setting
// VANTORO_DEV_TYPED_QR=1, read when the sheet opens.
#pragma once

#include "l10n/localizer.h"
#include "platform/qr_scanner.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class AsyncCompletion;

class QrScanSheetViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by a station tile's view model")
    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY languageChanged)
    Q_PROPERTY(QString expectedText READ expectedText NOTIFY languageChanged)
    // The scanner reads a chosen picture.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The last chosen picture held no readable code.
    Q_PROPERTY(bool unreadable READ unreadable NOTIFY unreadableChanged)
    // The scanner has a camera: the sheet shows its preview.
    Q_PROPERTY(bool cameraAvailable READ cameraAvailable NOTIFY cameraAvailableChanged)
    // The development setting: the sheet has the typed-code field.
    Q_PROPERTY(bool typedEntryEnabled READ typedEntryEnabled CONSTANT)

public:
    // The localizer must outlive the sheet.
    QrScanSheetViewModel(Localizer &localizer, QString stationCode, QObject *parent = nullptr);
    ~QrScanSheetViewModel() override;

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    QString expectedText() const;
    bool busy() const { return m_scanner->busy(); }
    bool unreadable() const { return m_unreadable; }
    bool cameraAvailable() const { return m_scanner->cameraAvailable(); }
    bool typedEntryEnabled() const { return m_typedEntryEnabled; }
    bool handled() const { return m_handled; }
    QrScanner *scanner() const { return m_scanner.get(); }

    // The preview's video sink (VideoOutput.videoSink) for the camera.
    Q_INVOKABLE void attachPreview(QObject *videoSink);
    Q_INVOKABLE void chooseImage();
    // A typed code, handled as a detection of that text; refused (nothing
    // happens) without the development setting.
    Q_INVOKABLE void submitCode(const QString &code);
    // The sheet closed (Cancel, a tap outside, Escape, a drag): none, unless
    // a code was taken.
    Q_INVOKABLE void sheetClosed();

    // Waits until the sheet has a result: the code taken, or none.
    QCoro::Task<std::optional<QString>> result();

    // The handling of one detection (see the top of the file).
    void onDetected(const BarcodeCapture &capture);

signals:
    void languageChanged();
    void busyChanged();
    void unreadableChanged();
    void cameraAvailableChanged();
    // The sheet is to close (a code was taken).
    void closeRequested();

private:
    void finish(std::optional<QString> code);

    Localizer &m_localizer;
    QString m_stationCode;
    std::unique_ptr<QrScanner> m_scanner;
    bool m_typedEntryEnabled;
    bool m_handled = false;
    bool m_unreadable = false;
    std::optional<QString> m_code;
    std::shared_ptr<AsyncCompletion> m_done;
};
