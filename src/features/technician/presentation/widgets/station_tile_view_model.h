// Backs one station of an activity's station list (StationTile.qml): locked
// (the client requires QR scanning and the station was not unlocked by a
// scan), open, or confirmed; what its controls show and what each calls.
// The station row is the last one the list emitted.
//
// Unlock opens the QR unlock sheet (qrSheetRequested, then the sheet's
// result), compares or enrols the code through unlockStationWithQr and shows
// stationQrMismatch when it does not match. While the station is open the
// verified box, the consumption chips, the anomaly choice, the photo button
// and the product write through the repository; once confirmed they do
// nothing and the product shows as text.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/providers/provider_container.h"
#include "features/technician/presentation/widgets/activity_product.h"
#include "features/technician/presentation/widgets/qr_scan_sheet_view_model.h"
#include "l10n/localizer.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class StationTileViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by an activity tile's view model")
    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY languageChanged)
    Q_PROPERTY(QString label READ label NOTIFY stationChanged)
    Q_PROPERTY(bool locked READ locked NOTIFY stationChanged)
    Q_PROPERTY(bool confirmed READ confirmed NOTIFY stationChanged)
    // Open: not locked and not confirmed.
    Q_PROPERTY(bool open READ open NOTIFY stationChanged)
    Q_PROPERTY(bool verified READ verified NOTIFY stationChanged)
    Q_PROPERTY(bool unlockedByQr READ unlockedByQr NOTIFY stationChanged)
    Q_PROPERTY(bool showQrIcon READ showQrIcon NOTIFY stationChanged)
    // The five consumption labels ("0%" ... "100%"), and the index of the
    // station's consumption (-1 when it has none).
    Q_PROPERTY(QStringList consumptionLabels READ consumptionLabels CONSTANT)
    Q_PROPERTY(int consumptionIndex READ consumptionIndex NOTIFY stationChanged)
    // The anomaly labels (none, missing, damaged) and the station's index.
    Q_PROPERTY(QStringList anomalyLabels READ anomalyLabels NOTIFY languageChanged)
    Q_PROPERTY(int anomalyIndex READ anomalyIndex NOTIFY stationChanged)
    Q_PROPERTY(bool showPhotoButton READ showPhotoButton NOTIFY stationChanged)
    Q_PROPERTY(bool hasPhoto READ hasPhoto NOTIFY stationChanged)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY stationChanged)
    // The station's activity by name ("derattizzazione"), for the product field.
    Q_PROPERTY(QString activityName READ activityName CONSTANT)
    Q_PROPERTY(ActivityProduct *product READ product CONSTANT)
    // Once confirmed: the article's name, or stationNoProduct.
    Q_PROPERTY(QString productText READ productText NOTIFY productTextChanged)
    // An unlock or a photo is under way.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // Why the last photo was not attached (too large, unreadable, not
    // written); empty once a photo is attached or another is being picked.
    Q_PROPERTY(QString photoError READ photoError NOTIFY photoErrorChanged)

public:
    // The container and the localizer must outlive the tile.
    StationTileViewModel(ProviderContainer &container, Localizer &localizer, InterventionStation station,
                         bool qrCodeRequired, QObject *parent = nullptr);

    void setStation(const InterventionStation &station);
    void setQrCodeRequired(bool required);
    const InterventionStation &station() const { return m_station; }

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    QString label() const { return m_station.label; }
    bool locked() const { return m_qrCodeRequired && !m_station.unlockedByQr; }
    bool confirmed() const { return m_station.confirmedAt.has_value(); }
    bool open() const { return !locked() && !confirmed(); }
    bool verified() const { return m_station.verified; }
    bool unlockedByQr() const { return m_station.unlockedByQr; }
    bool showQrIcon() const { return m_qrCodeRequired && m_station.unlockedByQr; }
    QStringList consumptionLabels() const;
    int consumptionIndex() const;
    QStringList anomalyLabels() const;
    int anomalyIndex() const { return static_cast<int>(m_station.anomaly); }
    bool showPhotoButton() const { return m_station.anomaly != StationAnomaly::none; }
    bool hasPhoto() const { return m_station.anomalyPhotoPath.has_value() && !m_station.anomalyPhotoPath->isEmpty(); }
    bool canConfirm() const { return open() && m_station.baitConsumption.has_value(); }
    QString activityName() const;
    ActivityProduct *product() const { return m_product; }
    QString productText() const;
    bool busy() const { return m_busy; }
    QString photoError() const;

    // The controls' actions (each ignored where the control is inert).
    Q_INVOKABLE void unlock();
    Q_INVOKABLE void setVerified(bool verified);
    Q_INVOKABLE void chooseConsumption(int index);
    Q_INVOKABLE void chooseAnomaly(int index);
    Q_INVOKABLE void attachPhoto();
    Q_INVOKABLE void chooseProduct(const QString &articleCode);
    Q_INVOKABLE void confirm();

    // Opens the sheet for the station's code and waits for its result
    // (none when cancelled or when the tile went meanwhile).
    static QCoro::Task<std::optional<QString>> showQrUnlockSheet(QPointer<StationTileViewModel> tile,
                                                                 QString stationCode);

signals:
    void languageChanged();
    void stationChanged();
    void productTextChanged();
    void busyChanged();
    void photoErrorChanged();
    // Show this sheet; it belongs to the tile and goes once it has a result.
    void qrSheetRequested(QrScanSheetViewModel *sheet);

private:
    static QCoro::Task<> runUnlock(QPointer<StationTileViewModel> tile, ProviderContainer &container,
                                   qint64 stationId, QString stationCode);
    static QCoro::Task<> runAttachPhoto(QPointer<StationTileViewModel> tile, ProviderContainer &container,
                                        qint64 stationId, QString title);
    void setBusy(bool busy);
    void setPhotoError(std::function<QString(const AppLocalizations &)> text);
    void updateProduct();

    ProviderContainer &m_container;
    Localizer &m_localizer;
    InterventionStation m_station;
    bool m_qrCodeRequired = false;
    ActivityProduct *m_product;
    bool m_busy = false;
    // In the language of the moment it is shown.
    std::function<QString(const AppLocalizations &)> m_photoError;
};
