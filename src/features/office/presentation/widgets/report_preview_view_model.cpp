// The report preview: header, notes, activities with their stations,
// discharges and the signatures' image addresses.
#include "features/office/presentation/widgets/report_preview_view_model.h"

#include "core/i18n/labels.h"
#include "core/interventions/intervention_providers.h"
#include "core/utils/local_image_bytes.h"
#include "features/office/presentation/widgets/article_numbers.h"
#include "features/office/presentation/widgets/master_data_dates.h"
#include "features/office/presentation/widgets/signature_image_provider.h"
#include "l10n/generated/app_localizations.h"
#include "shared/models/bait_consumption_x.h"
#include "shared/models/technician_activity_type_x.h"

#include <QCollator>

#include <algorithm>

namespace {

// Only these activities list their stations, and only when completed.
bool showsStations(const InterventionActivity &activity)
{
    // refresh and followStations both ask this, so a station list is followed and shown under the
    // same condition. An activity that loses its completed mark drops its stations at the next
    // refresh.
    return activity.completed && (activity.activityType == TechnicianActivityType::derattizzazione ||
                                  activity.activityType == TechnicianActivityType::monitoraggio);
}

} // namespace

// m_intervention is declared before the three provider properties, so it is already filled when
// they read its id. Keep that order: the parameter itself has been moved from by then.
ReportPreviewViewModel::ReportPreviewViewModel(ProviderContainer &container, Localizer &localizer,
                                               Intervention intervention, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer),
      m_intervention(std::move(intervention)),
      m_activities(new ProviderProperty(container, interventionActivitiesProvider(m_intervention.id), this)),
      m_customActivities(
          new ProviderProperty(container, interventionCustomActivitiesProvider(m_intervention.id), this)),
      m_movements(new ProviderProperty(container, warehouseMovementsProvider(m_intervention.id), this))
{
    // The lists load independently and in no fixed order, so each change rebuilds the whole report
    // from whatever has arrived so far.
    for (ProviderProperty *list : {m_activities, m_customActivities, m_movements}) {
        connect(list, &ProviderProperty::changed, this, &ReportPreviewViewModel::refresh);
    }
    // The rows hold finished labels and formatted quantities, not keys, so a new language means
    // building them again as well as announcing tr.
    connect(&m_localizer, &Localizer::languageChanged, this, [this] {
        emit textsChanged();
        refresh();
    });
    // Sets the first states, which would otherwise be empty strings, and starts following stations
    // if the activities are already there.
    refresh();
}

QString ReportPreviewViewModel::dischargeQuantity(double quantity, const QString &localeName)
{
    // The sign is added as text whatever the value, so the quantity is expected as a positive
    // amount: 3 reads as −3.
    return QStringLiteral("\u2212") + quantityText(quantity, localeName);
}

// Static, so the image provider can call it from its own thread without touching a view model that
// lives on the UI thread.
std::optional<QImage> ReportPreviewViewModel::signatureImage(const QString &value)
{
    const std::optional<QByteArray> bytes = decodeLocalImageBytes(value);
    if (!bytes) {
        return std::nullopt;
    }
    // The format is recognised from the bytes themselves, as no format name is passed. Bytes that
    // cannot be decoded give a null image, which becomes none below.
    QImage image = QImage::fromData(*bytes);
    if (image.isNull()) {
        return std::nullopt;
    }
    return image;
}

// SignatureImageProvider::requestImage undoes this encoding, so the two must change together. A
// stored "/a.png" becomes "L2EucG5n", which has no slash that could be taken for a part of the
// address.
QString ReportPreviewViewModel::signatureAddress(const std::optional<QString> &value)
{
    // A missing value and an empty one both give an empty address, so no image is requested for
    // them.
    if (!value || value->isEmpty()) {
        return QString();
    }
    // Base64url keeps any path or data address whole inside the address.
    return QStringLiteral("image://") + SignatureImageProvider::providerName() + QLatin1Char('/') +
           QString::fromLatin1(value->toUtf8().toBase64(QByteArray::Base64UrlEncoding));
}

QString ReportPreviewViewModel::title() const
{
    return m_localizer.catalogue().previewTitle(m_intervention.clientName);
}

QString ReportPreviewViewModel::subtitle() const
{
    const AppLocalizations &texts = m_localizer.catalogue();
    const QString technician = m_intervention.assignedTechnician.value_or(QString());
    const QString completed = m_intervention.completedAt
                                  ? viewDates(m_localizer).dateTime(m_intervention.completedAt->toLocalTime())
                                  : QStringLiteral("-");
    // The unassigned text stands in for a missing technician only. A name that is present but
    // empty is passed on as it is.
    return texts.previewSubtitle(m_intervention.assignedTechnician ? technician : texts.previewTechnicianUnassigned(),
                                 completed);
}

// Reads what followStations has stored under the type, so that must have run first. It gives no
// rows while the list is loading or has failed; the property's changed signal leads to another
// refresh.
QVariantList ReportPreviewViewModel::stationsOf(TechnicianActivityType type)
{
    const ProviderProperty *list = m_stations.value(static_cast<int>(type));
    QVariantList rows;
    if (!list || list->hasError() || !list->hasValue()) {
        return rows;
    }
    for (const InterventionStation &station : list->value().value<QList<InterventionStation>>()) {
        // The view gets plain values: a missing consumption becomes empty text, and the kind of
        // anomaly is reduced to whether there is one.
        rows.append(QVariantMap{
            {QStringLiteral("label"), station.label},
            {QStringLiteral("verified"), station.verified},
            {QStringLiteral("consumption"),
             station.baitConsumption ? BaitConsumptionX::label(*station.baitConsumption) : QString()},
            {QStringLiteral("anomaly"), station.anomaly != StationAnomaly::none},
        });
    }
    return rows;
}

void ReportPreviewViewModel::followStations(const QList<InterventionActivity> &activities)
{
    for (const InterventionActivity &activity : activities) {
        const int key = static_cast<int>(activity.activityType);
        // One property per activity type is enough, since refresh runs often and would otherwise
        // add a new one each time. A property once made stays until the view model goes, even if
        // its activity is no longer completed.
        if (!showsStations(activity) || m_stations.contains(key)) {
            continue;
        }
        ProviderProperty *stations = new ProviderProperty(
            m_container,
            interventionStationsProvider(InterventionStationsKey{.activityType = activity.activityType,
                                                                 .interventionId = m_intervention.id}),
            this);
        connect(stations, &ProviderProperty::changed, this, &ReportPreviewViewModel::refresh);
        m_stations.insert(key, stations);
    }
}

// Builds the complete report in local values and publishes them together at the end, so that the
// view does not see a new state with old rows.
void ReportPreviewViewModel::refresh()
{
    const AppLocalizations &texts = m_localizer.catalogue();

    QString state = QStringLiteral("list");
    QString error;
    QVariantList rows;
    // The error is checked before the value, so a failed list shows the error even if it still
    // holds earlier rows.
    if (m_activities->hasError()) {
        state = QStringLiteral("error");
        error = texts.activitiesError(m_activities->error());
    } else if (!m_activities->hasValue()) {
        state = QStringLiteral("loading");
    } else {
        QList<InterventionActivity> standard = m_activities->value().value<QList<InterventionActivity>>();
        // Sorts a copy of the provider's list. Activities with the same number keep the order they
        // came in.
        std::stable_sort(standard.begin(), standard.end(), [](const auto &a, const auto &b) {
            return TechnicianActivityTypeX::number(a.activityType) <
                   TechnicianActivityTypeX::number(b.activityType);
        });
        // Must come before the loop: stationsOf finds nothing for a type that is not yet followed.
        followStations(standard);
        for (const InterventionActivity &activity : standard) {
            rows.append(QVariantMap{
                {QStringLiteral("text"), QStringLiteral("%1. %2")
                                             .arg(TechnicianActivityTypeX::number(activity.activityType))
                                             .arg(activityTypeLabel(texts, activity.activityType))},
                {QStringLiteral("completed"), activity.completed},
                {QStringLiteral("note"), activity.note.value_or(QString())},
                {QStringLiteral("stations"),
                 showsStations(activity) ? stationsOf(activity.activityType) : QVariantList()},
            });
        }
        // The state depends on the standard activities alone. Custom ones are added once they have
        // loaded; while they load or after a failure the list shows without them.
        if (m_customActivities->hasValue() && !m_customActivities->hasError()) {
            QList<InterventionCustomActivity> custom =
                m_customActivities->value().value<QList<InterventionCustomActivity>>();
            // Lower case makes "alfa" come before "Zeta"; a plain comparison puts capital letters
            // first. This compares character codes, not the rules of a language.
            std::stable_sort(custom.begin(), custom.end(), [](const auto &a, const auto &b) {
                return a.name.toLower() < b.name.toLower();
            });
            for (const InterventionCustomActivity &activity : custom) {
                rows.append(QVariantMap{
                    {QStringLiteral("text"), activity.name},
                    {QStringLiteral("completed"), activity.completed},
                    {QStringLiteral("note"), activity.note.value_or(QString())},
                    {QStringLiteral("stations"), QVariantList()},
                });
            }
        }
    }

    QString dischargesState = QStringLiteral("hidden");
    QVariantList discharges;
    if (m_movements->hasValue() && !m_movements->hasError()) {
        for (const WarehouseMovement &movement : m_movements->value().value<QList<WarehouseMovement>>()) {
            // Both texts go into one arg call, so a percent sign followed by a digit in the label
            // is not taken for a place to fill.
            discharges.append(QVariantMap{
                {QStringLiteral("text"),
                 QStringLiteral("%1 (%2)").arg(warehouseReasonLabel(texts, movement.reason),
                                               movement.articleCode)},
                {QStringLiteral("quantity"), dischargeQuantity(movement.quantity, texts.localeName())},
            });
        }
        // Reached only with a loaded list, which separates "no discharges" from "not known yet",
        // where the state stays hidden.
        dischargesState = discharges.isEmpty() ? QStringLiteral("empty") : QStringLiteral("list");
    }

    // Many refreshes change nothing visible. Comparing the contents first spares the view from
    // rebuilding its lists, which it would do on each changed signal.
    if (state != m_activitiesState || error != m_activitiesError || rows != m_activityRows ||
        dischargesState != m_dischargesState || discharges != m_dischargeRows) {
        m_activitiesState = state;
        m_activitiesError = error;
        m_activityRows = rows;
        m_dischargesState = dischargesState;
        m_dischargeRows = discharges;
        emit changed();
    }
}
