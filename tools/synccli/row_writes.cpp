// Wire rows written and pushed as the repositories do.
#include "row_writes.h"

#include "core/cloud/cloud_row_maps.h"
#include "core/cloud/cloud_row_readers.h"

#include <QJsonObject>

#include <functional>
#include <map>
#include <stdexcept>

namespace RowWrites {

namespace {

// Writes one wire row and pushes it; answers whether the push reached the
// cloud at once.
using Writer = std::function<QCoro::Task<bool>(SyncDevice &device, QJsonObject wire, QString companyCode)>;

// The writer of one table: read turns a wire row into the table's companion
// (given the stored row, if any), toWire the stored row into the push's map,
// push hands the row to the table's push operation.
template <typename TableT, typename Read, typename ToWire, typename Push>
Writer writer(TableT (DatabaseTables::*accessor)() const, Read read, ToWire toWire, Push push)
{
    using Row = typename TableT::Row;
    // The lambda is a coroutine, and its captures live in the lambda object, not in the
    // coroutine's frame. It may therefore only be called through an object that outlives the task,
    // which the static map in writers() provides. wire and companyCode are taken by value so that
    // they survive each suspension; device is a reference and must stay alive until the task ends.
    return [accessor, read, toWire, push](SyncDevice &device, QJsonObject wire,
                                          QString companyCode) -> QCoro::Task<bool> {
        // This copy of the shared pointer keeps the database object alive while the coroutine is
        // suspended.
        const std::shared_ptr<AppDatabase> database = device.database();
        const TableT table = ((*database).*accessor)();
        const qint64 id = CloudRow(wire).id();
        // The stored row decides between insert and update, is the base of the merge, and is
        // passed to read for the readers that need it.
        const std::optional<Row> stored =
            co_await database->select(table).where(table.id.equals(id)).getSingleOrNull();
        // An insert pushes the whole row; an update only the keys it was given
        // (the wire keys are the local column names), as the repositories do.
        ChangedColumns changed;
        if (stored) {
            QStringList columns = wire.keys();
            // The id and the company code say which row is meant, so they are not reported as
            // changes. For {"id": 7, "company_code": "AB", "name": "X"} the changed columns are
            // just "name".
            columns.removeAll(QStringLiteral("id"));
            columns.removeAll(QStringLiteral("company_code"));
            changed = columns;
            // The stored row with the given keys over it: only they change.
            QJsonObject merged = toWire(*stored, companyCode);
            // A given key replaces the stored one, an explicit JSON null included. Stored {"id":
            // 7, "name": "A", "city": "B"} with {"id": 7, "name": "X"} over it becomes {"id": 7,
            // "name": "X", "city": "B"}.
            for (auto it = wire.constBegin(); it != wire.constEnd(); ++it) {
                merged.insert(it.key(), it.value());
            }
            // The reader gets the merged row, not the bare wire row: keys that are absent take the
            // pull's defaults, and those would overwrite the stored values of columns the file did
            // not mention.
            co_await database->update(read(CloudRow(merged), stored), table.id.equals(id));
        } else {
            // stored is empty on this branch, which tells the readers that look at it that there
            // is no earlier row to draw on.
            co_await database->insert(read(CloudRow(wire), stored));
        }
        // The row is read back so that the push sends what the database now holds, including the
        // values the reader filled in for keys the file lacked.
        const Row written = co_await database->select(table).where(table.id.equals(id)).getSingle();
        co_return co_await push(device.sync(), written, companyCode, std::move(changed));
    };
}

// A reader that needs nothing of the stored row.
template <typename Companion> auto plain(Companion (*read)(const CloudRow &))
{
    // The second parameter is generic because each table passes its own optional row type; this
    // one adapter then fits them all. The function pointer is captured by value, so nothing refers
    // back to plain's argument.
    return [read](const CloudRow &row, const auto &) { return read(row); };
}

// A row map or push operation that needs no company code.
template <typename Row> auto mapOf(QJsonObject (*map)(const Row &))
{
    // The company code is accepted and dropped, so that a map of the row alone fits the
    // toWire(row, companyCode) call in writer.
    return [map](const Row &row, const QString &) { return map(row); };
}
// Push adapters. A table that one role alone writes is pushed whole; the
// rows several roles write take the changed columns of an update.
template <typename Row> auto pushOf(QCoro::Task<bool> (CloudSyncService::*push)(Row))
{
    // The changed columns are dropped here, so an update through this adapter pushes the whole row
    // just as an insert does. The push takes its Row by value, so the task it returns holds its
    // own copy and not the reference passed in.
    return [push](CloudSyncService &sync, const Row &row, const QString &, ChangedColumns) {
        return (sync.*push)(row);
    };
}
template <typename Row> auto pushChanged(QCoro::Task<bool> (CloudSyncService::*push)(Row, ChangedColumns))
{
    // The list is moved on to the push, which can then tell an update of a few columns from an
    // insert.
    return [push](CloudSyncService &sync, const Row &row, const QString &, ChangedColumns changed) {
        return (sync.*push)(row, std::move(changed));
    };
}
template <typename Row> auto pushWithCompany(QCoro::Task<bool> (CloudSyncService::*push)(Row, QString))
{
    // Passes on the company code as an argument of its own and drops the changed columns, so the
    // row is pushed whole.
    return [push](CloudSyncService &sync, const Row &row, const QString &code, ChangedColumns) {
        return (sync.*push)(row, code);
    };
}
template <typename Row>
auto pushWithCompanyChanged(QCoro::Task<bool> (CloudSyncService::*push)(Row, QString, ChangedColumns))
{
    // Joins the two adapters above: the push gets both the company code and the changed columns.
    return [push](CloudSyncService &sync, const Row &row, const QString &code, ChangedColumns changed) {
        return (sync.*push)(row, code, std::move(changed));
    };
}
template <typename Row>
auto pushWithPassword(QCoro::Task<bool> (CloudSyncService::*push)(Row, bool, ChangedColumns))
{
    // The flag is fixed at true, the same value mapWithPassword uses, so the map that an update is
    // merged over and the push are made with the same setting. Change the two together.
    return [push](CloudSyncService &sync, const Row &row, const QString &, ChangedColumns changed) {
        return (sync.*push)(row, true, std::move(changed));
    };
}
template <typename Row> auto mapWithPassword(QJsonObject (*map)(const Row &, bool))
{
    // This map is the base of the merge in writer. A column missing from it would look absent to
    // the reader and take a default in place of its stored value.
    return [map](const Row &row, const QString &) { return map(row, true); };
}

// Looks up the writer of a table by its local name. The map is built on the first call and lasts
// until the program exits, which keeps the captures of a suspended writer valid.
const std::map<QString, Writer> &writers()
{
    using S = CloudSyncService;
    using T = DatabaseTables;
    namespace M = CloudRowMaps;
    // An entry gives the table accessor, the reader, the row map and the push, in that order. The
    // row type follows from the accessor, so a map or push of another table's row does not
    // normally compile. An entry added here is picked up by both tables() and writeRows.
    static const std::map<QString, Writer> all = {
        {"company_licenses", writer(&T::companyLicenses, plain(&companyLicenseFromCloud),
                                    mapWithPassword(&M::license), pushWithPassword(&S::pushLicense))},
        {"clients", writer(&T::clients, plain(&clientFromCloud), mapWithPassword(&M::client),
                           pushWithPassword(&S::pushClient))},
        {"client_contract_stations",
         writer(&T::clientContractStations, plain(&clientContractStationFromCloud),
                mapOf(&M::clientContractStation), pushOf(&S::pushClientContractStation))},
        {"technicians", writer(&T::technicians, plain(&technicianFromCloud), mapWithPassword(&M::technician),
                               pushWithPassword(&S::pushTechnician))},
        {"technician_attendances",
         writer(&T::technicianAttendances, plain(&technicianAttendanceFromCloud),
                mapOf(&M::technicianAttendance), pushOf(&S::pushTechnicianAttendance))},
        {"technician_expenses", writer(&T::technicianExpenses, plain(&technicianExpenseFromCloud),
                                       mapOf(&M::technicianExpense), pushOf(&S::pushTechnicianExpense))},
        {"interventions", writer(&T::interventions, plain(&interventionFromCloud), mapOf(&M::intervention),
                                 pushChanged(&S::pushIntervention))},
        {"intervention_activities",
         writer(&T::interventionActivities, plain(&interventionActivityFromCloud),
                mapOf(&M::interventionActivity), pushChanged(&S::pushInterventionActivity))},
        {"custom_activity_types", writer(&T::customActivityTypes, plain(&customActivityTypeFromCloud),
                                         mapOf(&M::customActivityType), pushOf(&S::pushCustomActivityType))},
        {"intervention_custom_activities",
         writer(&T::interventionCustomActivities, plain(&interventionCustomActivityFromCloud),
                mapOf(&M::interventionCustomActivity), pushChanged(&S::pushInterventionCustomActivity))},
        {"intervention_stations", writer(
                                      &T::interventionStations, plain(&interventionStationFromCloud),
                                      [](const InterventionStation &row, const QString &code) {
                                          // This map needs the company code, which mapOf would
                                          // drop, so a lambda passes it on. The entries for
                                          // ticket_messages and larvicide_points do the same.
                                          return M::interventionStation(row, code);
                                      },
                                      pushWithCompanyChanged(&S::pushInterventionStation))},
        {"warehouse_stock_items", writer(&T::warehouseStockItems, plain(&warehouseStockItemFromCloud),
                                         mapOf(&M::warehouseStockItem), pushOf(&S::pushWarehouseStockItem))},
        {"warehouse_movements", writer(&T::warehouseMovements, plain(&warehouseMovementFromCloud),
                                       mapOf(&M::warehouseMovement), pushOf(&S::pushWarehouseMovement))},
        {"tickets",
         writer(&T::tickets, plain(&ticketFromCloud), mapOf(&M::ticket), pushChanged(&S::pushTicket))},
        {"ticket_messages",
         writer(
             &T::ticketMessages, plain(&ticketMessageFromCloud),
             [](const TicketMessage &row, const QString &code) { return M::ticketMessage(row, code); },
             pushWithCompany(&S::pushTicketMessage))},
        {"adulticide_campaigns",
         writer(
             &T::adulticideCampaigns,
             [](const CloudRow &row, const auto &) { return adulticideCampaignFromCloud(row, std::nullopt); },
             mapOf(&M::adulticideCampaign), pushOf(&S::pushAdulticideCampaign))},
        {"larvicide_campaigns", writer(&T::larvicideCampaigns, plain(&larvicideCampaignFromCloud),
                                       mapOf(&M::larvicideCampaign), pushOf(&S::pushLarvicideCampaign))},
        {"larvicide_points",
         writer(
             &T::larvicidePoints, plain(&larvicidePointFromCloud),
             [](const LarvicidePoint &row, const QString &code) { return M::larvicidePoint(row, code); },
             pushWithCompany(&S::pushLarvicidePoint))},
        {"article_categories", writer(&T::articleCategories, plain(&articleCategoryFromCloud),
                                      mapOf(&M::articleCategory), pushOf(&S::pushArticleCategory))},
        {"article_catalog_items", writer(&T::articleCatalogItems, plain(&articleFromCloud),
                                         mapOf(&M::article), pushOf(&S::pushArticle))},
        {"client_documents", writer(&T::clientDocuments, plain(&clientDocumentFromCloud),
                                    mapOf(&M::clientDocument), pushChanged(&S::pushClientDocument))},
        {"company_material_safety_sheets",
         writer(&T::companyMaterialSafetySheets, plain(&materialSafetySheetFromCloud),
                mapOf(&M::materialSafetySheet), pushOf(&S::pushMaterialSafetySheet))},
        {"company_branding_settings",
         writer(&T::companyBrandingSettings, plain(&companyBrandingFromCloud),
                mapOf(&M::companyBrandingSetting), pushOf(&S::pushCompanyBrandingSetting))},
        {"company_attendance_settings",
         writer(
             &T::companyAttendanceSettings,
             [](const CloudRow &row, const std::optional<CompanyAttendanceSetting> &stored) {
                 // The reader takes a pointer, null when there is no stored row. It points into
                 // the optional held by the writer's frame, so it is good for the duration of this
                 // call.
                 return companyAttendanceSettingFromCloud(row, stored ? &*stored : nullptr);
             },
             mapOf(&M::companyAttendanceSetting), pushOf(&S::pushCompanyAttendanceSetting))},
        {"company_certifications",
         writer(
             &T::companyCertifications,
             [](const CloudRow &row, const std::optional<CompanyCertification> &stored) {
                 // Only the stored imagePlaceholder is handed over, and nothing on an insert.
                 // Wrapping it in std::optional gives the conditional a type that std::nullopt
                 // converts to.
                 return companyCertificationFromCloud(row, stored ? std::optional(stored->imagePlaceholder)
                                                                  : std::nullopt);
             },
             mapOf(&M::companyCertification), pushOf(&S::pushCompanyCertification))},
        {"company_vehicles", writer(&T::companyVehicles, plain(&companyVehicleFromCloud),
                                    mapOf(&M::companyVehicle), pushOf(&S::pushCompanyVehicle))},
        {"company_payroll_settings",
         writer(&T::companyPayrollSettings, plain(&companyPayrollSettingFromCloud),
                mapOf(&M::companyPayrollSetting), pushOf(&S::pushCompanyPayrollSetting))},
        {"company_holidays", writer(&T::companyHolidays, plain(&companyHolidayFromCloud),
                                    mapOf(&M::companyHoliday), pushOf(&S::pushCompanyHoliday))},
    };
    return all;
}

} // namespace

// The names come out in the map's sorted order, not in the order of the entries above, so
// "adulticide_campaigns" is first. The command line checks --write against this list and prints it
// in its error text.
QStringList tables()
{
    QStringList names;
    for (const auto &[name, write] : writers()) {
        names.append(name);
    }
    return names;
}

// No transaction spans the loop. If a file fails halfway and is run again, the rows already
// written are found by their id and go through the update path the second time.
QCoro::Task<int> writeRows(SyncDevice &device, QString table, QJsonArray rows)
{
    const auto found = writers().find(table);
    if (found == writers().end()) {
        throw std::invalid_argument("no table of that name to write");
    }
    // Without a company code on the device, an empty string is passed to the maps and pushes.
    const QString companyCode = device.companyCode().value_or(QString());
    int sent = 0;
    // Each row is written and its push awaited before the next begins. If two rows of the file
    // share a new id, the first is inserted and the second updates it.
    for (const QJsonValue &row : rows) {
        // Checked row by row, not up front: a number in third place throws after the first two
        // rows have been written and handed to their push.
        if (!row.isObject()) {
            throw std::invalid_argument("every row must be a JSON object");
        }
        // A push that answers false does not stop the loop; the row is written but not counted.
        // Three rows of which the second is not sent at once give 2.
        if (co_await found->second(device, row.toObject(), companyCode)) {
            ++sent;
        }
    }
    co_return sent;
}

} // namespace RowWrites
