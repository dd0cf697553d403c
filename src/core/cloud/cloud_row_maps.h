// The cloud row map of every push operation: the row a repository has
// written, as the JSON object that is upserted into the cloud table of the
// same name.
//
// Wire form: keys are the snake_case column names; integers and texts as
// they are; booleans as true/false; real numbers as numbers; date-times as
// the ISO-8601 text of the local date-time with milliseconds and no zone
// ("2025-03-14T09:30:00.000"); enumerations by value name; a column that
// holds a local file path carries the object's remote path
// "<companyCode>/<bucket>/<name>" instead (null when there is no local
// file), so no local path leaves the device. A key whose value is none is
// sent as null unless a map says the key is left out.
//
// Pure functions; the push operations of CloudSyncService use them.
#pragma once

#include "core/cloud/changed_columns.h"
#include "core/database/tables/all_tables.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace CloudRowMaps {

// The on-conflict column of the three per-company settings singletons.
inline const QString kCompanyCodeConflict = QStringLiteral("company_code");

QJsonObject client(const Client &row, bool includePassword);
QJsonObject technician(const Technician &row, bool includePassword);
QJsonObject license(const CompanyLicense &row, bool includePassword);
QJsonObject superAdminSetting(const SuperAdminSetting &row);
QJsonObject companyHoliday(const CompanyHoliday &row);
QJsonObject larvicideCampaign(const LarvicideCampaign &row);
QJsonObject adulticideCampaign(const AdulticideCampaign &row);
QJsonObject ticket(const Ticket &row);
QJsonObject ticketMessage(const TicketMessage &row, const QString &companyCode);
QJsonObject clientDocument(const ClientDocument &row);
QJsonObject intervention(const Intervention &row);
QJsonObject interventionActivity(const InterventionActivity &row);
QJsonObject companyVehicle(const CompanyVehicle &row);
QJsonObject appRelease(const AppRelease &row);
QJsonObject technicianAttendance(const TechnicianAttendance &row);
QJsonObject warehouseMovement(const WarehouseMovement &row);
QJsonObject warehouseStockItem(const WarehouseStockItem &row);
QJsonObject article(const ArticleCatalogItem &row);
QJsonObject clientContractStation(const ClientContractStation &row);
QJsonObject companyBrandingSetting(const CompanyBrandingSetting &row);
QJsonObject companyAttendanceSetting(const CompanyAttendanceSetting &row);
QJsonObject companyPayrollSetting(const CompanyPayrollSetting &row);
QJsonObject interventionCustomActivity(const InterventionCustomActivity &row);
QJsonObject technicianExpense(const TechnicianExpense &row);
QJsonObject larvicidePoint(const LarvicidePoint &row, const QString &companyCode);
QJsonObject materialSafetySheet(const CompanyMaterialSafetySheet &row);
QJsonObject articleCategory(const ArticleCategoryRow &row);
QJsonObject companyCertification(const CompanyCertification &row);
QJsonObject customActivityType(const CustomActivityType &row);
QJsonObject interventionStation(const InterventionStation &row, const QString &companyCode);

// The keys of a row map that a column drives besides its own key: an
// intervention's approval status decides its report's remote path.
using DerivedKeys = QHash<QString, QStringList>;
inline const DerivedKeys kInterventionDerivedKeys = {
    {QStringLiteral("approval_status"), {QStringLiteral("pdf_remote_path")}},
};

// The map of an update: the whole map's "id" and "company_code" and the keys
// of the changed columns (and those they drive). Without changed columns, the
// whole map.
QJsonObject changedOnly(QJsonObject whole, const ChangedColumns &changed, const DerivedKeys &derived = {});

// Whether a payload for the table is a whole row (it carries every key the
// table's whole map always has), which is upserted, or the map of an update,
// which only changes the row the cloud holds. Tables whose rows are always
// pushed whole answer true.
bool isWholeRow(const QString &table, const QJsonObject &payload);

// "2025-03-14T09:30:00.000": the local date-time, milliseconds, no zone.
QString wireDateTime(const QDateTime &value);

// The extension of a locally stored picture: the media subtype of a base64
// data URL ("data:image/png;base64,..." gives "png"), otherwise the text
// after the last "." when there is one and it is not the last character.
std::optional<QString> extensionFromLocalPhoto(const QString &value);

} // namespace CloudRowMaps
