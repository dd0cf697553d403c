// The rules of the intervention report's content, apart from its layout:
// which activities come in which order, which stations and products each
// shows, how quantities and the letterhead's texts read. Pure functions.
#pragma once

#include "core/database/tables/database_tables.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class AppLocalizations;

// The standard activities by activity number (1 to 10), rows of one number
// keeping their given order.
QList<InterventionActivity> reportActivitiesInOrder(QList<InterventionActivity> activities);
// The custom activities by name compared in lower case, code unit by code unit
// ("alpha" before "Beta").
QList<InterventionCustomActivity> reportCustomActivitiesInOrder(QList<InterventionCustomActivity> activities);

// The stations an activity lists, in the given order: those of its type for
// derattizzazione and monitoraggio, none for every other activity.
QList<InterventionStation> reportStationsOf(TechnicianActivityType type,
                                            const QList<InterventionStation> &stations);
// The movements of a standard activity: its discharge reason, or a reason
// that starts with its station prefix.
QList<WarehouseMovement> reportMovementsOf(TechnicianActivityType type,
                                           const QList<WarehouseMovement> &movements);
// The movements of a custom activity: the reason of its name.
QList<WarehouseMovement> reportMovementsOfCustom(const QString &name,
                                                 const QList<WarehouseMovement> &movements);

// One text per article, summed, in the order of each code's first movement:
// "<name> - <quantity>" and " <unit>" when the article has one. An article
// missing from the catalogue shows its code and no unit.
QStringList reportProductTexts(const QList<WarehouseMovement> &movements,
                               const QHash<QString, ArticleCatalogItem> &articlesByCode);
// A summed quantity: no decimals when it is whole at two decimals ("3" for
// thirty movements of 0.1), else two ("2.25").
QString reportQuantityText(double quantity);

// The station's line: "- <label> - <details>", the details joined by " · ".
QString reportStationLine(const AppLocalizations &texts, const InterventionStation &station);

// The company's name on the report: the branding's display name unless it
// is empty, else the registry name.
QString reportCompanyName(const std::optional<CompanyBrandingSetting> &branding, const QString &companyName);
// Address and phone of the branding, those not empty, joined by " · "; ""
// without branding.
QString reportContactLine(const std::optional<CompanyBrandingSetting> &branding);
