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

// Returns what _upsert reports: true once the queued row is delivered, false when it is not. False
// does not mean that the write is lost: its map is already in pending_pushes, and _upsert has
// asked for a quick retry.
QCoro::Task<bool> CloudSyncService::pushClient(Client client, bool includePassword, ChangedColumns changed)
{
    // Without includePassword the map leaves the password out and the cloud keeps its own. The
    // queue merges key by key, so such a push does not remove a password still waiting from an
    // earlier push of the same client.
    const QJsonObject map = CloudRowMaps::changedOnly(CloudRowMaps::client(client, includePassword), changed);
    // The name is stored in the queue and later compared with ClientsTable::entityName() in
    // _storedWholeRow. Were the two to differ, an update of a row the cloud lacks would find no
    // stored row and leave the queue as done.
    co_return co_await _upsert(QStringLiteral("clients"), map);
}

QCoro::Task<bool> CloudSyncService::pushTechnician(Technician technician, bool includePassword,
                                                   ChangedColumns changed)
{
    // The full map is built first and then narrowed to the changed columns. It must still hold
    // "id": _upsert reads the queue key from it, and a map without one would be queued under
    // record 0.
    const QJsonObject map =
        CloudRowMaps::changedOnly(CloudRowMaps::technician(technician, includePassword), changed);
    co_return co_await _upsert(QStringLiteral("technicians"), map);
}

QCoro::Task<bool> CloudSyncService::pushLicense(CompanyLicense company, bool includePassword,
                                                ChangedColumns changed)
{
    const QJsonObject map =
        CloudRowMaps::changedOnly(CloudRowMaps::license(company, includePassword), changed);
    // The map is complete before _upsert is called, so the queue entry holds the values as they
    // were at this call, not those the local row may take on later.
    co_return co_await _upsert(QStringLiteral("company_licenses"), map);
}

// Takes no ChangedColumns: the map goes to the queue as built, and its keys replace the same keys
// of an entry still waiting for that id.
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

QCoro::Task<bool> CloudSyncService::pushTicket(Ticket ticket, ChangedColumns changed)
{
    // A narrowed map is not a whole row, so _trySendUpsert sends it through _sendUpdateMap, which
    // sets just these columns and leaves the others as the cloud holds them.
    const QJsonObject map = CloudRowMaps::changedOnly(CloudRowMaps::ticket(ticket), changed);
    co_return co_await _upsert(QStringLiteral("tickets"), map);
}

// The company code comes from the caller and is handed to the map beside the message.
QCoro::Task<bool> CloudSyncService::pushTicketMessage(TicketMessage message, QString companyCode)
{
    co_return co_await _upsert(QStringLiteral("ticket_messages"),
                               CloudRowMaps::ticketMessage(message, companyCode));
}

QCoro::Task<bool> CloudSyncService::pushClientDocument(ClientDocument document, ChangedColumns changed)
{
    const QJsonObject map = CloudRowMaps::changedOnly(CloudRowMaps::clientDocument(document), changed);
    co_return co_await _upsert(QStringLiteral("client_documents"), map);
}

QCoro::Task<bool> CloudSyncService::pushIntervention(Intervention intervention, ChangedColumns changed)
{
    // The intervention's derived keys are handed over as well; the other calls of changedOnly here
    // pass just the map and the changed columns.
    const QJsonObject map = CloudRowMaps::changedOnly(CloudRowMaps::intervention(intervention), changed,
                                                      CloudRowMaps::kInterventionDerivedKeys);
    co_return co_await _upsert(QStringLiteral("interventions"), map);
}

QCoro::Task<bool> CloudSyncService::pushInterventionActivity(InterventionActivity activity,
                                                             ChangedColumns changed)
{
    const QJsonObject map = CloudRowMaps::changedOnly(CloudRowMaps::interventionActivity(activity), changed);
    co_return co_await _upsert(QStringLiteral("intervention_activities"), map);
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

// Sends the movement's row alone. A change to the stock item is a write of its own and goes out
// through pushWarehouseStockItem.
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
    // The conflict key makes the company code decide which cloud row is written. If the local row
    // has id 1 and the cloud holds that company's row under id 57, row 57 is the match; on "id"
    // the two would not meet.
    co_return co_await _upsert(QStringLiteral("company_branding_settings"),
                               CloudRowMaps::companyBrandingSetting(branding),
                               CloudRowMaps::kCompanyCodeConflict);
}

QCoro::Task<bool> CloudSyncService::pushCompanyAttendanceSetting(CompanyAttendanceSetting setting)
{
    // The conflict key is stored in the queue entry beside the map, so a later queue pass sends
    // the row on the same key as the first attempt.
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

QCoro::Task<bool> CloudSyncService::pushInterventionCustomActivity(InterventionCustomActivity activity,
                                                                   ChangedColumns changed)
{
    const QJsonObject map =
        CloudRowMaps::changedOnly(CloudRowMaps::interventionCustomActivity(activity), changed);
    co_return co_await _upsert(QStringLiteral("intervention_custom_activities"), map);
}

// The pull writes an expense only where its shift is present, so the shift should be pushed first.
// A queue pass sends in the order of the queue ids, which keeps that order for entries still
// waiting.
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

// The code passed should be that of the station's intervention: storedStationMap takes it from
// there when the row has to go out whole, and _sendUpdateMap uses a company_code in the map to
// find the cloud row.
QCoro::Task<bool> CloudSyncService::pushInterventionStation(InterventionStation station, QString companyCode,
                                                            ChangedColumns changed)
{
    const QJsonObject map =
        CloudRowMaps::changedOnly(CloudRowMaps::interventionStation(station, companyCode), changed);
    co_return co_await _upsert(QStringLiteral("intervention_stations"), map);
}

namespace {

// The whole map of the stored row of that id, none when there is none.
template <typename Table, typename Map>
QCoro::Task<std::optional<QJsonObject>> storedMap(std::shared_ptr<AppDatabase> database, qint64 id, Map map)
{
    // The database handle, the id and the map function are held by value, so they outlive the
    // suspension at the read below even when the caller's copies are gone.
    const Table t;
    const std::optional<typename Table::Row> row =
        co_await database->select(t).where(t.id.equals(id)).getSingleOrNull();
    if (!row) {
        co_return std::nullopt;
    }
    co_return map(*row);
}

// Stands apart from storedMap because the station's map needs a company code, which is read from a
// second table: for a station with interventionId 5, the code is that of intervention 5.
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
    // Without the intervention there is no company code to give the map. The answer is then the
    // same as for an absent station, and _sendQueuedRowNow takes it as nothing left to send.
    if (!intervention) {
        co_return std::nullopt;
    }
    co_return CloudRowMaps::interventionStation(*station, intervention->companyCode);
}

// storedMap calls its map function with the row alone, so this and the two functions below fix the
// password flag at true.
QJsonObject technicianWithPassword(const Technician &row)
{
    return CloudRowMaps::technician(row, true);
}

QJsonObject clientWithPassword(const Client &row)
{
    return CloudRowMaps::client(row, true);
}

QJsonObject licenseWithPassword(const CompanyLicense &row)
{
    return CloudRowMaps::license(row, true);
}

// The answer for a table that has no branch in _storedWholeRow.
QCoro::Task<std::optional<QJsonObject>> noStoredRow()
{
    co_return std::nullopt;
}

} // namespace

// Called by _sendQueuedRowNow after an update found no cloud row; the caller then lays the queued
// values over this map, so they win over the stored ones.
QCoro::Task<std::optional<QJsonObject>>
CloudSyncService::_storedWholeRow(std::shared_ptr<AppDatabase> database, QString table, qint64 recordId)
{
    // The stored password hash goes along: the cloud holds no row whose
    // password it could keep. The read is made in a statement of its own:
    // GCC 12 destroys a lambda passed by value inside a co_await expression
    // twice.
    QCoro::Task<std::optional<QJsonObject>> read = noStoredRow();
    // Each table whose push takes ChangedColumns needs a branch here. Without one the read stays
    // noStoredRow, and the caller removes the queued update as if it had been delivered.
    if (table == InterventionsTable::entityName()) {
        read = storedMap<InterventionsTable>(database, recordId, &CloudRowMaps::intervention);
    } else if (table == InterventionActivitiesTable::entityName()) {
        read =
            storedMap<InterventionActivitiesTable>(database, recordId, &CloudRowMaps::interventionActivity);
    } else if (table == InterventionCustomActivitiesTable::entityName()) {
        read = storedMap<InterventionCustomActivitiesTable>(database, recordId,
                                                            &CloudRowMaps::interventionCustomActivity);
    } else if (table == InterventionStationsTable::entityName()) {
        // Two tables are read for a station, which the generic storedMap cannot do.
        read = storedStationMap(database, recordId);
    } else if (table == ClientDocumentsTable::entityName()) {
        read = storedMap<ClientDocumentsTable>(database, recordId, &CloudRowMaps::clientDocument);
    } else if (table == TicketsTable::entityName()) {
        read = storedMap<TicketsTable>(database, recordId, &CloudRowMaps::ticket);
    } else if (table == TechniciansTable::entityName()) {
        read = storedMap<TechniciansTable>(database, recordId, &technicianWithPassword);
    } else if (table == ClientsTable::entityName()) {
        read = storedMap<ClientsTable>(database, recordId, &clientWithPassword);
    } else if (table == CompanyLicensesTable::entityName()) {
        read = storedMap<CompanyLicensesTable>(database, recordId, &licenseWithPassword);
    }
    // A task can be moved but not copied, hence the move. Just one branch has run, so at most one
    // stored row is looked up for the record.
    co_return co_await std::move(read);
}
