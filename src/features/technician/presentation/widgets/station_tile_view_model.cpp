// One station tile: its states and the writes of its controls.
#include "features/technician/presentation/widgets/station_tile_view_model.h"

#include "core/database/seed/seed_data.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/i18n/describe_error.h"
#include "core/i18n/labels.h"
#include "core/interventions/intervention_providers.h"
#include "l10n/generated/app_localizations.h"
#include "platform/file_picker.h"
#include "shared/models/bait_consumption_x.h"
#include "shared/models/technician_activity_type_x.h"
#include "shared/widgets/scaffold_messenger.h"

namespace {

// The anomaly photo: the pictures a phone or a camera gives.
const QStringList kPhotoExtensions{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                   QStringLiteral("heic"), QStringLiteral("webp"), QStringLiteral("bmp"),
                                   QStringLiteral("gif")};
// 33,554,432 bytes, handed to the picker as its limit.
constexpr qint64 kMaxPhotoBytes = 32 * 1024 * 1024;

} // namespace

StationTileViewModel::StationTileViewModel(ProviderContainer &container, Localizer &localizer,
                                           InterventionStation station, bool qrCodeRequired, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer), m_station(std::move(station)),
      m_qrCodeRequired(qrCodeRequired), m_product(new ActivityProduct(container, localizer, this))
{
    // Texts are looked up on each read, so a change of language only has to announce them; nothing
    // is rebuilt.
    connect(&m_localizer, &Localizer::languageChanged, this, &StationTileViewModel::languageChanged);
    connect(&m_localizer, &Localizer::languageChanged, this, &StationTileViewModel::productTextChanged);
    connect(&m_localizer, &Localizer::languageChanged, this, &StationTileViewModel::photoErrorChanged);
    connect(m_product, &ActivityProduct::changed, this, &StationTileViewModel::productTextChanged);
    updateProduct();
}

void StationTileViewModel::setStation(const InterventionStation &station)
{
    if (station == m_station) {
        return;
    }
    // The row and its product are replaced before the signals, because bindings read the getters
    // back as soon as they are told.
    m_station = station;
    updateProduct();
    emit stationChanged();
    emit productTextChanged();
}

void StationTileViewModel::setQrCodeRequired(bool required)
{
    if (required != m_qrCodeRequired) {
        m_qrCodeRequired = required;
        emit stationChanged();
    }
}

void StationTileViewModel::updateProduct()
{
    // The station's product, else the default article of its activity.
    m_product->setArticleCode(m_station.selectedArticleCode
                                  ? m_station.selectedArticleCode
                                  : defaultArticleCodeOf(m_station.activityType));
}

QStringList StationTileViewModel::consumptionLabels() const
{
    QStringList labels;
    for (BaitConsumption consumption : enumValues<BaitConsumption>()) {
        labels.append(BaitConsumptionX::label(consumption));
    }
    return labels;
}

int StationTileViewModel::consumptionIndex() const
{
    // The enumerator's number serves as the list index, while chooseConsumption goes back through
    // enumValues by position. The two agree only while the enumerators count up from 0 without
    // gaps, in the order of the labels.
    return m_station.baitConsumption ? static_cast<int>(*m_station.baitConsumption) : -1;
}

QStringList StationTileViewModel::anomalyLabels() const
{
    QStringList labels;
    for (StationAnomaly anomaly : enumValues<StationAnomaly>()) {
        labels.append(stationAnomalyLabel(m_localizer.catalogue(), anomaly));
    }
    return labels;
}

QString StationTileViewModel::activityName() const
{
    return toName(m_station.activityType);
}

QString StationTileViewModel::productText() const
{
    return m_product->known() ? m_product->articleName() : m_localizer.catalogue().stationNoProduct();
}

void StationTileViewModel::setBusy(bool busy)
{
    if (busy != m_busy) {
        m_busy = busy;
        emit busyChanged();
    }
}

void StationTileViewModel::unlock()
{
    // m_busy is set until the unlock ends, so a second tap cannot open a second sheet.
    if (!locked() || m_busy) {
        return;
    }
    setBusy(true);
    // The id and the code are copied into the coroutine: setStation may replace m_station while
    // the sheet is open, and the scan must still be applied to the station it was opened for.
    UncaughtErrors::runDetached(runUnlock(this, m_container, m_station.id, m_station.stationCode));
}

QCoro::Task<std::optional<QString>> StationTileViewModel::showQrUnlockSheet(QPointer<StationTileViewModel> tile,
                                                                            QString stationCode)
{
    if (!tile) {
        co_return std::nullopt;
    }
    // The sheet is a child of the tile, so it dies with the tile during the wait; the QPointer
    // shows that before deleteLater is called.
    QPointer<QrScanSheetViewModel> sheet = new QrScanSheetViewModel(tile->m_localizer, stationCode, tile.data());
    emit tile->qrSheetRequested(sheet);
    QCoro::Task<std::optional<QString>> waiting = sheet->result();
    const std::optional<QString> code = co_await std::move(waiting);
    if (sheet) {
        sheet->deleteLater();
    }
    // A code scanned for a tile that has since gone is dropped, which makes runUnlock stop before
    // it writes.
    co_return tile ? code : std::nullopt;
}

// Static, with the tile behind a QPointer, because the tile may be destroyed at any co_await; it
// is tested again after each one. The repository comes from the container, which outlives the
// tile, so a write already under way can finish without it. Success changes nothing here: the tile
// stays locked until setStation brings the unlocked row.
QCoro::Task<> StationTileViewModel::runUnlock(QPointer<StationTileViewModel> tile, ProviderContainer &container,
                                              qint64 stationId, QString stationCode)
{
    QCoro::Task<std::optional<QString>> sheet = showQrUnlockSheet(tile, stationCode);
    const std::optional<QString> code = co_await std::move(sheet);
    if (!code) {
        if (tile) {
            tile->setBusy(false);
        }
        co_return;
    }
    const std::shared_ptr<InterventionRepository> repository = container.read(interventionRepositoryProvider);
    bool unlocked = false;
    // Held back rather than left to escape, so that busy is cleared first; otherwise a failed
    // write would leave the tile's unlock and photo actions blocked.
    std::exception_ptr failure;
    try {
        QCoro::Task<bool> unlocking = repository->unlockStationWithQr(stationId, *code);
        unlocked = co_await std::move(unlocking);
    } catch (...) {
        failure = std::current_exception();
    }
    if (tile) {
        tile->setBusy(false);
        // A wrong code comes back as false, not as an exception; a failed write is therefore not
        // reported as a mismatch.
        if (!failure && !unlocked) {
            showAppSnackBar(tile->m_localizer.catalogue().stationQrMismatch());
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void StationTileViewModel::setVerified(bool verified)
{
    if (!open()) {
        return;
    }
    // m_station is left as it is; the box follows when the list delivers the written row.
    UncaughtErrors::runDetached(m_container.read(interventionRepositoryProvider)->setStationVerified(m_station.id, verified));
}

void StationTileViewModel::chooseConsumption(int index)
{
    const auto values = enumValues<BaitConsumption>();
    // With five values, 0 to 4 are written, while -1 (no choice) and 5 are ignored.
    if (!open() || index < 0 || index >= values.size()) {
        return;
    }
    UncaughtErrors::runDetached(m_container.read(interventionRepositoryProvider)
                                    ->setStationConsumption(m_station.id, values.at(index)));
}

void StationTileViewModel::chooseAnomaly(int index)
{
    const auto values = enumValues<StationAnomaly>();
    if (!open() || index < 0 || index >= values.size()) {
        return;
    }
    // The row's present photo path goes along with every choice, none included; nothing here
    // clears it.
    UncaughtErrors::runDetached(
        m_container.read(interventionRepositoryProvider)
            ->setStationAnomaly(m_station.id, values.at(index), m_station.anomalyPhotoPath));
}

void StationTileViewModel::attachPhoto()
{
    // The photo belongs to an anomaly, so one must have been chosen and already be in the row.
    if (!open() || !showPhotoButton() || m_busy) {
        return;
    }
    setBusy(true);
    // The picker's title is fixed in the language of this moment, unlike the error text, which is
    // looked up again when read.
    UncaughtErrors::runDetached(
        runAttachPhoto(this, m_container, m_station.id, m_localizer.catalogue().stationAttachPhoto()));
}

QCoro::Task<> StationTileViewModel::runAttachPhoto(QPointer<StationTileViewModel> tile,
                                                   ProviderContainer &container, qint64 stationId, QString title)
{
    if (tile) {
        tile->setPhotoError({});
    }
    std::function<QString(const AppLocalizations &)> problem;
    std::exception_ptr failure;
    try {
        QCoro::Task<std::optional<PickedFile>> picking = FilePicker::instance().pickFile(
            {.title = title, .filterName = {}, .extensions = kPhotoExtensions, .maxBytes = kMaxPhotoBytes});
        const std::optional<PickedFile> picked = co_await std::move(picking);
        // A cancelled picker gives no file: nothing is written, no problem is set and only busy is
        // cleared.
        if (picked) {
            QCoro::Task<void> attaching =
                container.read(interventionRepositoryProvider)->attachAnomalyPhoto(stationId, picked->bytes);
            co_await std::move(attaching);
        }
    } catch (const FileTooLargeError &) {
        // Refused by its size before it is read: the earlier photo stays.
        problem = [](const AppLocalizations &texts) { return texts.stationPhotoTooLarge(); };
    } catch (const FilePickError &) {
        problem = [](const AppLocalizations &texts) { return texts.stationPhotoUnreadable(); };
    } catch (...) {
        // Not written (a full disk, a read-only company): said on the tile,
        // and still handed on to be logged.
        failure = std::current_exception();
        // The captured pointer keeps the exception alive after the catch block, since
        // describeError runs again at each reading of photoError.
        problem = [failure](const AppLocalizations &texts) {
            return texts.commonErrorWithDetail(describeError(texts, failure));
        };
    }
    // The tile may have gone while the picker was open or the photo was being written. On success
    // problem is empty and no error appears; the two refusals above set only problem, so they are
    // shown but not rethrown.
    if (tile) {
        tile->setBusy(false);
        tile->setPhotoError(std::move(problem));
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

QString StationTileViewModel::photoError() const
{
    return m_photoError ? m_photoError(m_localizer.catalogue()) : QString();
}

void StationTileViewModel::setPhotoError(std::function<QString(const AppLocalizations &)> text)
{
    // Functions cannot be compared, so only empty after empty counts as no change; one error
    // replacing another is announced even if both read the same.
    if (!m_photoError && !text) {
        return;
    }
    m_photoError = std::move(text);
    emit photoErrorChanged();
}

void StationTileViewModel::chooseProduct(const QString &articleCode)
{
    if (!open() || articleCode.isEmpty()) {
        return;
    }
    UncaughtErrors::runDetached(
        m_container.read(interventionRepositoryProvider)->setStationArticle(m_station.id, articleCode));
}

void StationTileViewModel::confirm()
{
    // Tests that a consumption is present, not its amount: a station recorded at 0% can be
    // confirmed, one without a value cannot.
    if (!canConfirm()) {
        return;
    }
    UncaughtErrors::runDetached(m_container.read(interventionRepositoryProvider)->confirmStation(m_station.id));
}
