// The pulls of the company's clients, technicians, field work and stock
// (see cloud_sync_service_pull.cpp).
#include "core/cloud/cloud_table_pulls.h"

// ---- the company tables

QCoro::Task<void> CloudSyncService::TablePulls::_pullClients()
{
    // No parent table is named here, unlike the expense and movement pulls below, whose lambdas
    // can turn a row away; the conversion is left to clientFromCloud.
    co_await _pullCompanyTable(_database->clients(), plain<ClientsCompanion, Client>(&clientFromCloud));
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullClientContractStations()
{
    co_await _pullCompanyTable(_database->clientContractStations(),
                               plain<ClientContractStationsCompanion, ClientContractStation>(&clientContractStationFromCloud));
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullTechnicians()
{
    co_await _pullCompanyTable(_database->technicians(), plain<TechniciansCompanion, Technician>(&technicianFromCloud));
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullTechnicianAttendances()
{
    co_await _pullCompanyTable(_database->technicianAttendances(),
                               plain<TechnicianAttendancesCompanion, TechnicianAttendance>(&technicianAttendanceFromCloud));
}

// The shifts have to be pulled before the expenses: an expense whose shift has not yet reached the
// local technician_attendances is turned away by the lambda.
QCoro::Task<void> CloudSyncService::TablePulls::_pullTechnicianExpenses()
{
    // An expense is written only when its shift is on this device.
    co_await _pullWithParents(_database->technicianExpenses(), "attendance_id", QStringLiteral("technician_attendances"),
                              [](const CloudRow &row, const QSet<qint64> &shifts) {
                                  // With shifts {3, 5}, an expense of attendance 5 is converted
                                  // and one of attendance 8 is turned away.
                                  if (!shifts.contains(row.whole("attendance_id"))) {
                                      // The empty result is spelled with its type because both
                                      // returns of the lambda must deduce the same one; a bare
                                      // std::nullopt would not compile.
                                      return std::optional<TechnicianExpensesCompanion>();
                                  }
                                  return std::optional(technicianExpenseFromCloud(row));
                              });
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullInterventions()
{
    // The result is kept because the signature downloads work from it. The rows come first, since
    // the check below reads the paths of the local row.
    const auto pulled =
        co_await _pullCompanyTable(_database->interventions(), plain<InterventionsCompanion, Intervention>(&interventionFromCloud));
    // True only when both signature paths are set. A row with the technician's signature but
    // without the client's gives false, so one absent file is enough.
    co_await _downloadMissingFiles(pulled, &enqueueInterventionSignatureDownloads, [](const Intervention &local) {
        return !isEmpty(local.technicianSignaturePath) && !isEmpty(local.clientSignaturePath);
    });
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullInterventionActivities()
{
    // Rows that hang on an intervention go through _pullInterventionChildren, as do the custom
    // activities and the stations below.
    co_await _pullInterventionChildren(_database->interventionActivities(),
                                       plain<InterventionActivitiesCompanion, InterventionActivity>(&interventionActivityFromCloud));
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullCustomActivityTypes()
{
    co_await _pullCompanyTable(_database->customActivityTypes(),
                               plain<CustomActivityTypesCompanion, CustomActivityType>(&customActivityTypeFromCloud));
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullInterventionCustomActivities()
{
    co_await _pullInterventionChildren(
        _database->interventionCustomActivities(),
        plain<InterventionCustomActivitiesCompanion, InterventionCustomActivity>(&interventionCustomActivityFromCloud));
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullInterventionStations()
{
    const auto pulled = co_await _pullInterventionChildren(
        _database->interventionStations(), plain<InterventionStationsCompanion, InterventionStation>(&interventionStationFromCloud));
    // A station has a single file to check, so an empty anomaly path alone makes the answer false.
    co_await _downloadMissingFiles(pulled, &enqueueStationAnomalyDownload,
                                   [](const InterventionStation &local) { return !isEmpty(local.anomalyPhotoPath); });
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullWarehouseStockItems()
{
    co_await _pullCompanyTable(_database->warehouseStockItems(),
                               plain<WarehouseStockItemsCompanion, WarehouseStockItem>(&warehouseStockItemFromCloud));
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullWarehouseMovements()
{
    // A movement of an intervention is written only when the intervention is
    // on this device; one without an intervention always.
    co_await _pullWithParents(_database->warehouseMovements(), "intervention_id", QStringLiteral("interventions"),
                              [](const CloudRow &row, const QSet<qint64> &interventions) {
                                  // With interventions {4}, a movement of 4 is converted, one of 9
                                  // is turned away, and one that names no intervention is
                                  // converted without a look at the set.
                                  const std::optional<qint64> intervention = row.optionalWhole("intervention_id");
                                  // The presence test must stand before the dereference, because
                                  // an empty optional may not be read.
                                  if (intervention && !interventions.contains(*intervention)) {
                                      return std::optional<WarehouseMovementsCompanion>();
                                  }
                                  return std::optional(warehouseMovementFromCloud(row));
                              });
}
