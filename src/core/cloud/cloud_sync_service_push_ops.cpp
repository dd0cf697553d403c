// The push operation of every synced table: the row as its cloud row map
// (cloud_row_maps.h), upserted into the cloud table of the same name. The
// three per-company settings singletons are upserted on conflict of
// "company_code", every other table on its primary key "id".
//
// Each is a coroutine of its own, so that even a failure to build the map
// travels through the returned task.
#include "core/cloud/cloud_sync_service.h"

#include "core/cloud/cloud_row_maps.h"

QCoro::Task<bool> CloudSyncService::pushClient(Client client, bool includePassword)
{
    co_return co_await _upsert(QStringLiteral("clients"), CloudRowMaps::client(client, includePassword));
}

QCoro::Task<bool> CloudSyncService::pushTechnician(Technician technician, bool includePassword)
{
    co_return co_await _upsert(QStringLiteral("technicians"), CloudRowMaps::technician(technician, includePassword));
}

QCoro::Task<bool> CloudSyncService::pushLicense(CompanyLicense company, bool includePassword)
{
    co_return co_await _upsert(QStringLiteral("company_licenses"), CloudRowMaps::license(company, includePassword));
}

QCoro::Task<bool> CloudSyncService::pushSuperAdminSetting(SuperAdminSetting setting)
{
    co_return co_await _upsert(QStringLiteral("super_admin_settings"), CloudRowMaps::superAdminSetting(setting));
}

QCoro::Task<bool> CloudSyncService::pushCompanyHoliday(CompanyHoliday holiday)
{
    co_return co_await _upsert(QStringLiteral("company_holidays"), CloudRowMaps::companyHoliday(holiday));
}

QCoro::Task<bool> CloudSyncService::pushLarvicideCampaign(LarvicideCampaign campaign)
{
    co_return co_await _upsert(QStringLiteral("larvicide_campaigns"), CloudRowMaps::larvicideCampaign(campaign));
}

QCoro::Task<bool> CloudSyncService::pushAdulticideCampaign(AdulticideCampaign campaign)
{
    co_return co_await _upsert(QStringLiteral("adulticide_campaigns"), CloudRowMaps::adulticideCampaign(campaign));
}

QCoro::Task<bool> CloudSyncService::pushTicket(Ticket ticket)
{
    co_return co_await _upsert(QStringLiteral("tickets"), CloudRowMaps::ticket(ticket));
}

QCoro::Task<bool> CloudSyncService::pushTicketMessage(TicketMessage message, QString companyCode)
{
    co_return co_await _upsert(QStringLiteral("ticket_messages"), CloudRowMaps::ticketMessage(message, companyCode));
}

QCoro::Task<bool> CloudSyncService::pushClientDocument(ClientDocument document)
{
    co_return co_await _upsert(QStringLiteral("client_documents"), CloudRowMaps::clientDocument(document));
}

QCoro::Task<bool> CloudSyncService::pushIntervention(Intervention intervention)
{
    co_return co_await _upsert(QStringLiteral("interventions"), CloudRowMaps::intervention(intervention));
}

QCoro::Task<bool> CloudSyncService::pushInterventionActivity(InterventionActivity activity)
{
    co_return co_await _upsert(QStringLiteral("intervention_activities"), CloudRowMaps::interventionActivity(activity));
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
    co_return co_await _upsert(QStringLiteral("technician_attendances"), CloudRowMaps::technicianAttendance(shift));
}

QCoro::Task<bool> CloudSyncService::pushWarehouseMovement(WarehouseMovement movement)
{
    co_return co_await _upsert(QStringLiteral("warehouse_movements"), CloudRowMaps::warehouseMovement(movement));
}

QCoro::Task<bool> CloudSyncService::pushWarehouseStockItem(WarehouseStockItem item)
{
    co_return co_await _upsert(QStringLiteral("warehouse_stock_items"), CloudRowMaps::warehouseStockItem(item));
}

QCoro::Task<bool> CloudSyncService::pushArticle(ArticleCatalogItem article)
{
    co_return co_await _upsert(QStringLiteral("article_catalog_items"), CloudRowMaps::article(article));
}

QCoro::Task<bool> CloudSyncService::pushClientContractStation(ClientContractStation station)
{
    co_return co_await _upsert(QStringLiteral("client_contract_stations"), CloudRowMaps::clientContractStation(station));
}

QCoro::Task<bool> CloudSyncService::pushCompanyBrandingSetting(CompanyBrandingSetting branding)
{
    co_return co_await _upsert(QStringLiteral("company_branding_settings"), CloudRowMaps::companyBrandingSetting(branding), CloudRowMaps::kCompanyCodeConflict);
}

QCoro::Task<bool> CloudSyncService::pushCompanyAttendanceSetting(CompanyAttendanceSetting setting)
{
    co_return co_await _upsert(QStringLiteral("company_attendance_settings"), CloudRowMaps::companyAttendanceSetting(setting), CloudRowMaps::kCompanyCodeConflict);
}

QCoro::Task<bool> CloudSyncService::pushCompanyPayrollSetting(CompanyPayrollSetting setting)
{
    co_return co_await _upsert(QStringLiteral("company_payroll_settings"), CloudRowMaps::companyPayrollSetting(setting), CloudRowMaps::kCompanyCodeConflict);
}

QCoro::Task<bool> CloudSyncService::pushInterventionCustomActivity(InterventionCustomActivity activity)
{
    co_return co_await _upsert(QStringLiteral("intervention_custom_activities"), CloudRowMaps::interventionCustomActivity(activity));
}

QCoro::Task<bool> CloudSyncService::pushTechnicianExpense(TechnicianExpense expense)
{
    co_return co_await _upsert(QStringLiteral("technician_expenses"), CloudRowMaps::technicianExpense(expense));
}

QCoro::Task<bool> CloudSyncService::pushLarvicidePoint(LarvicidePoint point, QString companyCode)
{
    co_return co_await _upsert(QStringLiteral("larvicide_points"), CloudRowMaps::larvicidePoint(point, companyCode));
}

QCoro::Task<bool> CloudSyncService::pushMaterialSafetySheet(CompanyMaterialSafetySheet sheet)
{
    co_return co_await _upsert(QStringLiteral("company_material_safety_sheets"), CloudRowMaps::materialSafetySheet(sheet));
}

QCoro::Task<bool> CloudSyncService::pushArticleCategory(ArticleCategoryRow category)
{
    co_return co_await _upsert(QStringLiteral("article_categories"), CloudRowMaps::articleCategory(category));
}

QCoro::Task<bool> CloudSyncService::pushCompanyCertification(CompanyCertification certification)
{
    co_return co_await _upsert(QStringLiteral("company_certifications"), CloudRowMaps::companyCertification(certification));
}

QCoro::Task<bool> CloudSyncService::pushCustomActivityType(CustomActivityType type)
{
    co_return co_await _upsert(QStringLiteral("custom_activity_types"), CloudRowMaps::customActivityType(type));
}

QCoro::Task<bool> CloudSyncService::pushInterventionStation(InterventionStation station, QString companyCode)
{
    co_return co_await _upsert(QStringLiteral("intervention_stations"), CloudRowMaps::interventionStation(station, companyCode));
}
