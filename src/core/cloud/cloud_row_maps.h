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

#include "core/database/tables/all_tables.h"

#include <QDateTime>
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

// "2025-03-14T09:30:00.000": the local date-time, milliseconds, no zone.
QString wireDateTime(const QDateTime &value);

// The extension of a locally stored picture: the media subtype of a base64
// data URL ("data:image/png;base64,..." gives "png"), otherwise the text
// after the last "." when there is one and it is not the last character.
std::optional<QString> extensionFromLocalPhoto(const QString &value);

} // namespace CloudRowMaps
