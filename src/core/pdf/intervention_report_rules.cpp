// The content rules of the intervention report.
#include "core/pdf/intervention_report_rules.h"

#include "core/i18n/labels.h"
#include "l10n/generated/app_localizations.h"
#include "shared/models/bait_consumption_x.h"
#include "shared/models/custom_activity_reason.h"
#include "shared/models/technician_activity_type_x.h"

#include <algorithm>
#include <cmath>

namespace {

// Decides what the report says, through functions that work on their arguments alone. Activities
// are put in order, then the stations and warehouse movements of each are picked.
// reportProductTexts() sums the picked movements per article and leaves the look of the number to
// reportQuantityText(). The remaining functions compose the station and letterhead lines.
const QString kSeparator = QStringLiteral(" · ");

bool present(const std::optional<QString> &value)
{
    return value && !value->isEmpty();
}

} // namespace

QList<InterventionActivity> reportActivitiesInOrder(QList<InterventionActivity> activities)
{
    std::stable_sort(activities.begin(), activities.end(), [](const auto &a, const auto &b) {
        return TechnicianActivityTypeX::number(a.activityType) <
               TechnicianActivityTypeX::number(b.activityType);
    });
    return activities;
}

QList<InterventionCustomActivity> reportCustomActivitiesInOrder(QList<InterventionCustomActivity> activities)
{
    // Names that differ only in case, such as "Bagno" and "bagno", compare equal and keep their
    // given order, which std::sort would not promise.
    std::stable_sort(activities.begin(), activities.end(),
                     [](const auto &a, const auto &b) { return a.name.toLower() < b.name.toLower(); });
    return activities;
}

QList<InterventionStation> reportStationsOf(TechnicianActivityType type,
                                            const QList<InterventionStation> &stations)
{
    QList<InterventionStation> listed;
    if (type != TechnicianActivityType::derattizzazione && type != TechnicianActivityType::monitoraggio) {
        return listed;
    }
    for (const InterventionStation &station : stations) {
        if (station.activityType == type) {
            listed.append(station);
        }
    }
    return listed;
}

QList<WarehouseMovement> reportMovementsOf(TechnicianActivityType type,
                                           const QList<WarehouseMovement> &movements)
{
    // A movement is taken once even when both tests below hold. The prefix must not be empty:
    // startsWith() would then match the movements of every activity.
    const QString reason = TechnicianActivityTypeX::activityReason(type);
    const QString prefix = TechnicianActivityTypeX::stationReasonPrefix(type);
    QList<WarehouseMovement> selected;
    for (const WarehouseMovement &movement : movements) {
        if (movement.reason == reason || movement.reason.startsWith(prefix)) {
            selected.append(movement);
        }
    }
    return selected;
}

QList<WarehouseMovement> reportMovementsOfCustom(const QString &name,
                                                 const QList<WarehouseMovement> &movements)
{
    // Compared whole, unlike the standard activities: a reason that merely begins with this one is
    // not taken.
    const QString reason = CustomActivityReason::of(name);
    QList<WarehouseMovement> selected;
    for (const WarehouseMovement &movement : movements) {
        if (movement.reason == reason) {
            selected.append(movement);
        }
    }
    return selected;
}

QString reportQuantityText(double quantity)
{
    // Rounding comes before the whole-number test because sums drift: thirty times 0.1 is not
    // exactly 3, but times 100 and rounded it is 300, and remainder 0 gives "3". 2.25 becomes 225,
    // remainder 25, and prints "2.25"; 2.5 prints "2.50".
    const double hundredths = std::round(quantity * 100);
    if (std::fmod(hundredths, 100) == 0) {
        return QString::number(hundredths / 100, 'f', 0);
    }
    return QString::number(hundredths / 100, 'f', 2);
}

QStringList reportProductTexts(const QList<WarehouseMovement> &movements,
                               const QHash<QString, ArticleCatalogItem> &articlesByCode)
{
    QStringList codes;
    QHash<QString, double> sums;
    for (const WarehouseMovement &movement : movements) {
        // Must be asked before the += below, which inserts the code. QHash has no order of its
        // own, so codes keeps that of first appearance: movements A 1, B 2, A 0.5 leave A, B with
        // sums 1.5 and 2, printed as "1.50" and "2".
        if (!sums.contains(movement.articleCode)) {
            codes.append(movement.articleCode);
        }
        sums[movement.articleCode] += movement.quantity;
    }
    QStringList texts;
    for (const QString &code : codes) {
        // An unknown code yields cend(), which must not be dereferenced; known guards both uses
        // below.
        const auto article = articlesByCode.constFind(code);
        const bool known = article != articlesByCode.cend();
        QString line =
            (known ? article->name : code) + QStringLiteral(" - ") + reportQuantityText(sums.value(code));
        if (known && !article->unit.isEmpty()) {
            line += QLatin1Char(' ') + article->unit;
        }
        texts.append(line);
    }
    return texts;
}

QString reportStationLine(const AppLocalizations &texts, const InterventionStation &station)
{
    // The verification state is always the first detail; consumption and anomaly follow only when
    // there is one, so no separator is left without a text beside it.
    QStringList details{station.verified ? texts.pdfStationVerified() : texts.pdfStationNotVerified()};
    if (station.baitConsumption) {
        details.append(texts.pdfBaitConsumption(BaitConsumptionX::label(*station.baitConsumption)));
    }
    if (station.anomaly != StationAnomaly::none) {
        details.append(texts.pdfAnomaly(stationAnomalyLabel(texts, station.anomaly)));
    }
    return QStringLiteral("- ") + station.label + QStringLiteral(" - ") + details.join(kSeparator);
}

QString reportCompanyName(const std::optional<CompanyBrandingSetting> &branding, const QString &companyName)
{
    if (branding && present(branding->displayName)) {
        return *branding->displayName;
    }
    return companyName;
}

QString reportContactLine(const std::optional<CompanyBrandingSetting> &branding)
{
    if (!branding) {
        return {};
    }
    QStringList parts;
    // Empty parts are dropped before joining, so a phone without an address gets no leading
    // separator.
    for (const std::optional<QString> &part : {branding->address, branding->phone}) {
        if (present(part)) {
            parts.append(*part);
        }
    }
    return parts.join(kSeparator);
}
