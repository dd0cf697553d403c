// The QR unlock sheet's detection rule and result.
#include "features/technician/presentation/widgets/qr_scan_sheet_view_model.h"

#include "core/cloud/async_completion.h"
#include "features/technician/presentation/widgets/deferred_finish.h"
#include "l10n/generated/app_localizations.h"

QrScanSheetViewModel::QrScanSheetViewModel(Localizer &localizer, QString stationCode, QObject *parent)
    : QObject(parent), m_localizer(localizer), m_stationCode(std::move(stationCode)),
      m_scanner(QrScanner::create()), m_typedEntryEnabled(typedQrEntryEnabled()),
      m_done(std::make_shared<AsyncCompletion>())
{
    connect(m_scanner.get(), &QrScanner::detected, this, &QrScanSheetViewModel::onDetected);
    connect(m_scanner.get(), &QrScanner::busyChanged, this, &QrScanSheetViewModel::busyChanged);
    connect(m_scanner.get(), &QrScanner::cameraAvailableChanged, this,
            &QrScanSheetViewModel::cameraAvailableChanged);
    connect(m_scanner.get(), &QrScanner::unreadable, this, [this] {
        m_unreadable = true;
        emit unreadableChanged();
    });
    connect(&m_localizer, &Localizer::languageChanged, this, &QrScanSheetViewModel::languageChanged);
}

QrScanSheetViewModel::~QrScanSheetViewModel()
{
    // A tile waiting for the sheet goes on from the event loop with none.
    finishLater(m_done);
}

QString QrScanSheetViewModel::expectedText() const
{
    return m_localizer.catalogue().qrExpectedStation(m_stationCode);
}

void QrScanSheetViewModel::chooseImage()
{
    // Once a code is taken the result is settled, so no picture is asked for any more.
    if (m_handled) {
        return;
    }
    const AppLocalizations &texts = m_localizer.catalogue();
    m_scanner->chooseImage(texts.certificationsChooseImage(), QString());
}

void QrScanSheetViewModel::attachPreview(QObject *videoSink)
{
    m_scanner->attachPreview(videoSink);
}

void QrScanSheetViewModel::submitCode(const QString &code)
{
    if (!m_typedEntryEnabled) {
        return;
    }
    // Goes through the same path as a scan, so an empty or second code is ignored here too.
    onDetected(BarcodeCapture{{ScannedBarcode{code}}});
}

void QrScanSheetViewModel::onDetected(const BarcodeCapture &capture)
{
    if (m_handled || capture.barcodes.isEmpty()) {
        return;
    }
    // Only the first barcode counts: if it has no text, the capture is dropped even when a second
    // one is readable.
    const std::optional<QString> &text = capture.barcodes.first().rawValue;
    if (!text || text->isEmpty()) {
        return;
    }
    if (m_unreadable) {
        m_unreadable = false;
        emit unreadableChanged();
    }
    // Set before anything is signalled, so a detection arriving while the sheet closes cannot
    // replace the code.
    m_handled = true;
    finish(*text);
    emit closeRequested();
}

void QrScanSheetViewModel::sheetClosed()
{
    // After a detection the completion is already done and this changes nothing; otherwise m_code
    // is still empty and the result is none.
    finish(m_code);
}

void QrScanSheetViewModel::finish(std::optional<QString> code)
{
    // The first call decides the result; later ones are ignored.
    if (m_done->isDone()) {
        return;
    }
    // Stored before the completion finishes, because result() reads m_code once it resumes.
    m_code = std::move(code);
    m_done->finish();
}

QCoro::Task<std::optional<QString>> QrScanSheetViewModel::result()
{
    // The coroutine shares the completion and holds only a guarded pointer to the sheet, so it can
    // resume after the sheet is destroyed. It then returns none, even if a code had been taken.
    const std::shared_ptr<AsyncCompletion> done = m_done;
    const QPointer<QrScanSheetViewModel> self(this);
    co_await done->wait();
    co_return self ? self->m_code : std::nullopt;
}
