// Backs the report preview dialog (ReportPreviewDialog): one completed
// intervention's report as the office reads it before deciding on it. The
// header and signatures come from the row passed in; the activities (standard
// and custom), the stations of completed rodent-control and monitoring
// activities and the warehouse discharges follow the synced local rows while
// the dialog is open.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "l10n/localizer.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class ReportPreviewViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the approvals screen")

    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY textsChanged)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    // The technician's notes; empty when there are none (the dialog then
    // shows previewNoNotes).
    Q_PROPERTY(QString notes READ notes NOTIFY changed)
    // "loading", "error" or "list".
    Q_PROPERTY(QString activitiesState READ activitiesState NOTIFY changed)
    // activitiesError(<error>) when the standard activities failed.
    Q_PROPERTY(QString activitiesError READ activitiesError NOTIFY changed)
    // The standard activities by number, then the custom ones by name in
    // lower case: text, completed, note (empty for none), stations (label,
    // verified, consumption ("" for none), anomaly).
    Q_PROPERTY(QVariantList activities READ activities NOTIFY changed)
    // "hidden" (loading or failed), "empty" or "list".
    Q_PROPERTY(QString dischargesState READ dischargesState NOTIFY changed)
    // One per movement, newest first: text (reason label and article code),
    // quantity ("−" and the quantity).
    Q_PROPERTY(QVariantList discharges READ discharges NOTIFY changed)
    // The image addresses of the two signatures; empty when there is no
    // stored value at all.
    Q_PROPERTY(QString technicianSignature READ technicianSignature CONSTANT)
    Q_PROPERTY(QString clientSignature READ clientSignature CONSTANT)

public:
    // The container and the localizer must outlive the view model.
    ReportPreviewViewModel(ProviderContainer &container, Localizer &localizer, Intervention intervention,
                           QObject *parent = nullptr);

    // The quantity of a discharge: U+2212 and the quantity, with no decimals
    // when whole, else with one, in the language of `localeName`.
    static QString dischargeQuantity(double quantity, const QString &localeName);
    // The image of a signature value (a local file or a "data:" address);
    // none when it gives no bytes or the bytes are no image. Reads the file:
    // not for the UI thread.
    static std::optional<QImage> signatureImage(const QString &value);

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    QString title() const;
    QString subtitle() const;
    QString notes() const { return m_intervention.technicianNotes.value_or(QString()); }
    QString activitiesState() const { return m_activitiesState; }
    QString activitiesError() const { return m_activitiesError; }
    QVariantList activities() const { return m_activityRows; }
    QString dischargesState() const { return m_dischargesState; }
    QVariantList discharges() const { return m_dischargeRows; }
    QString technicianSignature() const { return signatureAddress(m_intervention.technicianSignaturePath); }
    QString clientSignature() const { return signatureAddress(m_intervention.clientSignaturePath); }

signals:
    void textsChanged();
    void changed();

private:
    static QString signatureAddress(const std::optional<QString> &value);
    QVariantList stationsOf(TechnicianActivityType type);
    // Follows the stations of the completed activities that show them.
    void followStations(const QList<InterventionActivity> &activities);
    void refresh();

    ProviderContainer &m_container;
    Localizer &m_localizer;
    const Intervention m_intervention;
    ProviderProperty *m_activities;
    ProviderProperty *m_customActivities;
    ProviderProperty *m_movements;
    QHash<int, ProviderProperty *> m_stations;
    QString m_activitiesState;
    QString m_activitiesError;
    QVariantList m_activityRows;
    QString m_dischargesState;
    QVariantList m_dischargeRows;
};
