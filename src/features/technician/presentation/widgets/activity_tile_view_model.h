// Backs one standard activity of the intervention screen (ActivityTile.qml):
// its number, label and done box; while done its product and discharge
// line; for "altro" the description field; for rodent control and
// monitoring the station list, seeded the first time it is opened.
//
// The description follows the stored note by the rule of followed_note.h.
// Submitting it, or leaving the field, saves it as the activity's note each
// time, changed or not.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "features/technician/presentation/widgets/activity_product.h"
#include "features/technician/presentation/widgets/station_tile_view_model.h"
#include "l10n/localizer.h"
#include "shared/models/tile_list_model.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

class ActivityTileViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the intervention screen's view model")
    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY languageChanged)
    Q_PROPERTY(int number READ number CONSTANT)
    Q_PROPERTY(QString label READ label NOTIFY languageChanged)
    Q_PROPERTY(bool completed READ completed NOTIFY activityChanged)
    // The activity by name ("derattizzazione"), for the product field.
    Q_PROPERTY(QString activityName READ activityName CONSTANT)
    Q_PROPERTY(bool hasStations READ hasStations CONSTANT)
    Q_PROPERTY(bool isOther READ isOther CONSTANT)
    Q_PROPERTY(bool expanded READ expanded NOTIFY expandedChanged)
    Q_PROPERTY(QString descriptionText READ descriptionText WRITE setDescriptionText NOTIFY descriptionTextChanged)
    Q_PROPERTY(ActivityProduct *product READ product CONSTANT)
    // The station list while expanded (null before the first expansion);
    // its error is stationsError.
    Q_PROPERTY(ProviderProperty *stations READ stations NOTIFY expandedChanged)
    Q_PROPERTY(TileListModel *stationTiles READ stationTiles CONSTANT)

public:
    // The container and the localizer must outlive the tile.
    ActivityTileViewModel(ProviderContainer &container, Localizer &localizer, qint64 interventionId,
                          InterventionActivity activity, bool qrCodeRequired, QObject *parent = nullptr);

    // A new emission of the activity's row.
    void setActivity(const InterventionActivity &activity);
    void setQrCodeRequired(bool required);
    const InterventionActivity &activity() const { return m_activity; }

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    int number() const;
    QString label() const;
    bool completed() const { return m_activity.completed; }
    QString activityName() const;
    bool hasStations() const;
    bool isOther() const { return m_activity.activityType == TechnicianActivityType::altro; }
    bool expanded() const { return m_expanded; }
    QString descriptionText() const { return m_descriptionText; }
    void setDescriptionText(const QString &text);
    ActivityProduct *product() const { return m_product; }
    ProviderProperty *stations() const { return m_stations; }
    TileListModel *stationTiles() const { return m_stationTiles; }

    Q_INVOKABLE void setCompleted(bool completed);
    // The stations arrow: seeds the stations on the first opening, then expands; collapses at once.
    Q_INVOKABLE void toggleExpanded();
    Q_INVOKABLE void submitDescription(const QString &text);
    // The description field lost the focus (a tap outside it).
    Q_INVOKABLE void descriptionFocusLost();
    Q_INVOKABLE void chooseProduct(const QString &articleCode);

    // The expansion: seed (awaited), then show the list. No expansion when
    // seeding fails (the failure goes on to the caller).
    static QCoro::Task<> expand(QPointer<ActivityTileViewModel> tile, ProviderContainer &container,
                                qint64 interventionId, TechnicianActivityType type);

signals:
    void languageChanged();
    void activityChanged();
    void expandedChanged();
    void descriptionTextChanged();
    void qrSheetRequested(QrScanSheetViewModel *sheet);

private:
    void saveDescription(const QString &text);
    void showStations();
    void updateStationTiles();
    void updateProduct();

    ProviderContainer &m_container;
    Localizer &m_localizer;
    qint64 m_interventionId;
    InterventionActivity m_activity;
    bool m_qrCodeRequired;
    bool m_expanded = false;
    bool m_expanding = false;
    QString m_descriptionText;
    ActivityProduct *m_product;
    ProviderProperty *m_stations = nullptr;
    TileListModel *m_stationTiles;
};
