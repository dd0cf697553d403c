// The push operation of every synced table: the row as its cloud row map
// (cloud_row_maps.h), upserted into the cloud table of the same name. The
// three per-company settings singletons are upserted on conflict of
// "company_code", every other table on its primary key "id". The map of an
// update (cloud_row_maps.h, changedOnly) carries only the changed columns.
//
// Each is a coroutine of its own, so that even a failure to build the map
// travels through the returned task.
#include "core/cloud/cloud_sync_service.h"

#include "core/cloud/cloud_row_maps.h"
#include "core/database/app_database.h"

QCoro::Task<bool> CloudSyncService::pushClient(Client client, bool includePassword)
{
    co_return co_await pushClient(std::move(client), includePassword, ChangedColumns());
}

QCoro::Task<bool> CloudSyncService::pushClient(Client client, bool includePassword, ChangedColumns changed)
{
    co_return co_await _upsert(
        QStringLiteral("clients"),
        CloudRowMaps::changedOnly(CloudRowMaps::client(client, includePassword), changed));
}

QCoro::Task<bool> CloudSyncService::pushTechnician(Technician technician, bool includePassword)
{
    co_return co_await pushTechnician(std::move(technician), includePassword, ChangedColumns());
}

QCoro::Task<bool> CloudSyncService::pushTechnician(Technician technician, bool includePassword,
                                                   ChangedColumns changed)
{
    co_return co_await _upsert(
        QStringLiteral("technicians"),
        CloudRowMaps::changedOnly(CloudRowMaps::technician(technician, includePassword), changed));
}

QCoro::Task<bool> CloudSyncService::pushLicense(CompanyLicense company, bool includePassword)
{
    co_return co_await pushLicense(std::move(company), includePassword, ChangedColumns());
}

QCoro::Task<bool> CloudSyncService::pushLicense(CompanyLicense company, bool includePassword,
                                                ChangedColumns changed)
{
    co_return co_await _upsert(
        QStringLiteral("company_licenses"),
        CloudRowMaps::changedOnly(CloudRowMaps::license(company, includePassword), changed));
}

QCoro::Task<bool> CloudSyncService::pushSuperAdminSetting(SuperAdminSetting setting)
{
    co_return co_await _upsert(QStringLiteral("super_admin_settings"),
                               CloudRowMaps::superAdminSetting(setting));
}

QCoro::Task<bool> CloudSyncService::pushCompanyHoliday(CompanyHoliday holiday)
{
    co_return co_await _upsert(QStringLiteral("company_holidays"), CloudRowMaps::companyHoliday(holiday));
}

QCoro::Task<bool> CloudSyncService::pushLarvicideCampaign(LarvicideCampaign campaign)
{
    co_return co_await _upsert(QStringLiteral("larvicide_campaigns"),
                               CloudRowMaps::larvicideCampaign(campaign));
}

QCoro::Task<bool> CloudSyncService::pushAdulticideCampaign(AdulticideCampaign campaign)
{
    co_return co_await _upsert(QStringLiteral("adulticide_campaigns"),
                               CloudRowMaps::adulticideCampaign(campaign));
}

QCoro::Task<bool> CloudSyncService::pushTicket(Ticket ticket)
{
    co_return co_await pushTicket(std::move(ticket), ChangedColumns());
}

QCoro::Task<bool> CloudSyncService::pushTicket(Ticket ticket, ChangedColumns changed)
{
    co_return co_await _upsert(QStringLiteral("tickets"),
                               CloudRowMaps::changedOnly(CloudRowMaps::ticket(ticket), changed));
}

QCoro::Task<bool> CloudSyncService::pushTicketMessage(TicketMessage message, QString companyCode)
{
    co_return co_await _upsert(QStringLiteral("ticket_messages"),
                               CloudRowMaps::ticketMessage(message, companyCode));
}

QCoro::Task<bool> CloudSyncService::pushClientDocument(ClientDocument document)
{
    co_return co_await pushClientDocument(std::move(document), ChangedColumns());
}

QCoro::Task<bool> CloudSyncService::pushClientDocument(ClientDocument document, ChangedColumns changed)
{
    co_return co_await _upsert(QStringLiteral("client_documents"),
                               CloudRowMaps::changedOnly(CloudRowMaps::clientDocument(document), changed));
}

QCoro::Task<bool> CloudSyncService::pushIntervention(Intervention intervention)
{
    co_return co_await pushIntervention(std::move(intervention), ChangedColumns());
}

QCoro::Task<bool> CloudSyncService::pushIntervention(Intervention intervention, ChangedColumns changed)
{
    co_return co_await _upsert(QStringLiteral("interventions"),
                               CloudRowMaps::changedOnly(CloudRowMaps::intervention(intervention), changed,
                                                         CloudRowMaps::kInterventionDerivedKeys));
}

QCoro::Task<bool> CloudSyncService::pushInterventionActivity(InterventionActivity activity)
{
    co_return co_await pushInterventionActivity(std::move(activity), ChangedColumns());
}

QCoro::Task<bool> CloudSyncService::pushInterventionActivity(InterventionActivity activity,
                                                             ChangedColumns changed)
{
    co_return co_await _upsert(
        QStringLiteral("intervention_activities"),
        CloudRowMaps::changedOnly(CloudRowMaps::interventionActivity(activity), changed));
}

QCoro::Task<bool> CloudSyncService::pushCompanyVehicle(CompanyVehicle vehicle)
{
    co_return co_await _upsert(QStringLiteral("company_vehicles"), CloudRowMaps::companyVehicle(vehicle));
}

QCoro::Task<bool> CloudSyncService::pushAppRelease(AppRelease release)
{
    co_return co_await _upsert(QStringLiteral("app_releases"), CloudRowMaps::appRelease(release));
}

QCoro::Task<bool> CloudSyncService::pushTechnicianAttendance(TechnicianAttendance shift)
{
    co_return co_await _upsert(QStringLiteral("technician_attendances"),
                               CloudRowMaps::technicianAttendance(shift));
}

QCoro::Task<bool> CloudSyncService::pushWarehouseMovement(WarehouseMovement movement)
{
    co_return co_await _upsert(QStringLiteral("warehouse_movements"),
                               CloudRowMaps::warehouseMovement(movement));
}

QCoro::Task<bool> CloudSyncService::pushWarehouseStockItem(WarehouseStockItem item)
{
    co_return co_await _upsert(QStringLiteral("warehouse_stock_items"),
                               CloudRowMaps::warehouseStockItem(item));
}

QCoro::Task<bool> CloudSyncService::pushArticle(ArticleCatalogItem article)
{
    co_return co_await _upsert(QStringLiteral("article_catalog_items"), CloudRowMaps::article(article));
}

QCoro::Task<bool> CloudSyncService::pushClientContractStation(ClientContractStation station)
{
    co_return co_await _upsert(QStringLiteral("client_contract_stations"),
                               CloudRowMaps::clientContractStation(station));
}

QCoro::Task<bool> CloudSyncService::pushCompanyBrandingSetting(CompanyBrandingSetting branding)
{
    co_return co_await _upsert(QStringLiteral("company_branding_settings"),
                               CloudRowMaps::companyBrandingSetting(branding),
                               CloudRowMaps::kCompanyCodeConflict);
}

QCoro::Task<bool> CloudSyncService::pushCompanyAttendanceSetting(CompanyAttendanceSetting setting)
{
    co_return co_await _upsert(QStringLiteral("company_attendance_settings"),
                               CloudRowMaps::companyAttendanceSetting(setting),
                               CloudRowMaps::kCompanyCodeConflict);
}

QCoro::Task<bool> CloudSyncService::pushCompanyPayrollSetting(CompanyPayrollSetting setting)
{
    co_return co_await _upsert(QStringLiteral("company_payroll_settings"),
                               CloudRowMaps::companyPayrollSetting(setting),
                               CloudRowMaps::kCompanyCodeConflict);
}

QCoro::Task<bool> CloudSyncService::pushInterventionCustomActivity(InterventionCustomActivity activity)
{
    co_return co_await pushInterventionCustomActivity(std::move(activity), ChangedColumns());
}

QCoro::Task<bool> CloudSyncService::pushInterventionCustomActivity(InterventionCustomActivity activity,
                                                                   ChangedColumns changed)
{
    co_return co_await _upsert(
        QStringLiteral("intervention_custom_activities"),
        CloudRowMaps::changedOnly(CloudRowMaps::interventionCustomActivity(activity), changed));
}

QCoro::Task<bool> CloudSyncService::pushTechnicianExpense(TechnicianExpense expense)
{
    co_return co_await _upsert(QStringLiteral("technician_expenses"),
                               CloudRowMaps::technicianExpense(expense));
}

QCoro::Task<bool> CloudSyncService::pushLarvicidePoint(LarvicidePoint point, QString companyCode)
{
    co_return co_await _upsert(QStringLiteral("larvicide_points"),
                               CloudRowMaps::larvicidePoint(point, companyCode));
}

QCoro::Task<bool> CloudSyncService::pushMaterialSafetySheet(CompanyMaterialSafetySheet sheet)
{
    co_return co_await _upsert(QStringLiteral("company_material_safety_sheets"),
                               CloudRowMaps::materialSafetySheet(sheet));
}

QCoro::Task<bool> CloudSyncService::pushArticleCategory(ArticleCategoryRow category)
{
    co_return co_await _upsert(QStringLiteral("article_categories"), CloudRowMaps::articleCategory(category));
}

QCoro::Task<bool> CloudSyncService::pushCompanyCertification(CompanyCertification certification)
{
    co_return co_await _upsert(QStringLiteral("company_certifications"),
                               CloudRowMaps::companyCertification(certification));
}

QCoro::Task<bool> CloudSyncService::pushCustomActivityType(CustomActivityType type)
{
    co_return co_await _upsert(QStringLiteral("custom_activity_types"),
                               CloudRowMaps::customActivityType(type));
}

QCoro::Task<bool> CloudSyncService::pushInterventionStation(InterventionStation station, QString companyCode)
{
    co_return co_await pushInterventionStation(std::move(station), companyCode, ChangedColumns());
}

QCoro::Task<bool> CloudSyncService::pushInterventionStation(InterventionStation station, QString companyCode,
                                                            ChangedColumns changed)
{
    co_return co_await _upsert(
        QStringLiteral("intervention_stations"),
        CloudRowMaps::changedOnly(CloudRowMaps::interventionStation(station, companyCode), changed));
}

namespace {

// The whole map of the stored row of that id, none when there is none.
template <typename Table, typename Map>
QCoro::Task<std::optional<QJsonObject>> storedMap(std::shared_ptr<AppDatabase> database, qint64 id, Map map)
{
    const Table t;
    const std::optional<typename Table::Row> row =
        co_await database->select(t).where(t.id.equals(id)).getSingleOrNull();
    if (!row) {
        co_return std::nullopt;
    }
    co_return map(*row);
}

QCoro::Task<std::optional<QJsonObject>> storedStationMap(std::shared_ptr<AppDatabase> database, qint64 id)
{
    const InterventionStationsTable t;
    const std::optional<InterventionStation> station =
        co_await database->select(t).where(t.id.equals(id)).getSingleOrNull();
    if (!station) {
        co_return std::nullopt;
    }
    const InterventionsTable interventions;
    const std::optional<Intervention> intervention =
        co_await database->select(interventions)
            .where(interventions.id.equals(station->interventionId))
            .getSingleOrNull();
    if (!intervention) {
        co_return std::nullopt;
    }
    co_return CloudRowMaps::interventionStation(*station, intervention->companyCode);
}

} // namespace

QCoro::Task<std::optional<QJsonObject>>
CloudSyncService::_storedWholeRow(std::shared_ptr<AppDatabase> database, QString table, qint64 recordId)
{
    // The stored password hash goes along: the cloud holds no row whose
    // password it could keep.
    if (table == InterventionsTable::entityName()) {
        co_return co_await storedMap<InterventionsTable>(database, recordId, &CloudRowMaps::intervention);
    }
    if (table == InterventionActivitiesTable::entityName()) {
        co_return co_await storedMap<InterventionActivitiesTable>(database, recordId,
                                                                  &CloudRowMaps::interventionActivity);
    }
    if (table == InterventionCustomActivitiesTable::entityName()) {
        co_return co_await storedMap<InterventionCustomActivitiesTable>(
            database, recordId, &CloudRowMaps::interventionCustomActivity);
    }
    if (table == InterventionStationsTable::entityName()) {
        co_return co_await storedStationMap(database, recordId);
    }
    if (table == ClientDocumentsTable::entityName()) {
        co_return co_await storedMap<ClientDocumentsTable>(database, recordId, &CloudRowMaps::clientDocument);
    }
    if (table == TicketsTable::entityName()) {
        co_return co_await storedMap<TicketsTable>(database, recordId, &CloudRowMaps::ticket);
    }
    if (table == TechniciansTable::entityName()) {
        co_return co_await storedMap<TechniciansTable>(
            database, recordId, [](const Technician &row) { return CloudRowMaps::technician(row, true); });
    }
    if (table == ClientsTable::entityName()) {
        co_return co_await storedMap<ClientsTable>(
            database, recordId, [](const Client &row) { return CloudRowMaps::client(row, true); });
    }
    if (table == CompanyLicensesTable::entityName()) {
        co_return co_await storedMap<CompanyLicensesTable>(
            database, recordId, [](const CompanyLicense &row) { return CloudRowMaps::license(row, true); });
    }
    co_return std::nullopt;
}
