// Backs the QR unlock sheet of one station (QrScanSheet.qml): its scanner
// session (created with the sheet, gone with it) and the one code it
// returns. On each detection: ignored once a code was taken (`handled`),
// when it holds no barcode, or when its first barcode has no text or an
// empty one; otherwise the first barcode's text, exactly as read, is taken
// and the sheet closes. Closing the sheet by any other means returns none.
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

public:
    // The localizer must outlive the sheet.
    QrScanSheetViewModel(Localizer &localizer, QString stationCode, QObject *parent = nullptr);
    ~QrScanSheetViewModel() override;

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    QString expectedText() const;
    bool busy() const { return m_scanner->busy(); }
    bool unreadable() const { return m_unreadable; }
    bool handled() const { return m_handled; }
    QrScanner *scanner() const { return m_scanner.get(); }

    // The desktop scanner's two inputs.
    Q_INVOKABLE void chooseImage();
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
    // The sheet is to close (a code was taken).
    void closeRequested();

private:
    void finish(std::optional<QString> code);

    Localizer &m_localizer;
    QString m_stationCode;
    std::unique_ptr<QrScanner> m_scanner;
    bool m_handled = false;
    bool m_unreadable = false;
    std::optional<QString> m_code;
    std::shared_ptr<AsyncCompletion> m_done;
};
