/*
 * Writes a company's vehicles to the local database first and then starts the push of the stored
 * row to the cloud, finding it again by its id. Creating and updating share one conversion of the
 * form values and one push; deleting goes through a shared step that is given both the database
 * and the cloud. Lists are watched from the local database alone, ordered by plate.
 */
#include "features/office/data/repositories/vehicle_repository_impl.h"

#include "core/cloud/cloud_sync_service.h"
#include "core/cloud/cloud_write_steps.h"
#include "core/database/app_database.h"
#include "platform/clock.h"

namespace {

// The companion that writes every value of the form (none writes NULL).
CompanyVehiclesCompanion companionOf(const VehicleRepository::VehicleValues &values)
{
    // Holds the form's values only: create adds the company code, update adds the time of the
    // change.
    CompanyVehiclesCompanion companion;
    companion.plate = values.plate;
    companion.make = values.make;
    companion.model = values.model;
    companion.assignedTechnicianName = values.assignedTechnicianName;
    companion.insuranceExpiresAt = values.insuranceExpiresAt;
    companion.inspectionExpiresAt = values.inspectionExpiresAt;
    companion.roadTaxExpiresAt = values.roadTaxExpiresAt;
    companion.maintenanceExpiresAt = values.maintenanceExpiresAt;
    companion.notes = values.notes;
    return companion;
}

} // namespace

VehicleRepositoryImpl::VehicleRepositoryImpl(std::shared_ptr<AppDatabase> database,
                                             std::shared_ptr<CloudSyncService> cloudSync)
    : _database(std::move(database)), _cloudSync(std::move(cloudSync))
{
}

QCoro::Task<void> VehicleRepositoryImpl::create(QString companyCode, VehicleValues values)
{
    // The coroutine frame holds this pointer, so the members used after the co_await still exist
    // if the caller has dropped the repository meanwhile.
    const auto self = shared_from_this();
    CompanyVehiclesCompanion companion = companionOf(values);
    companion.companyCode = companyCode;
    // The push needs the id that the insert returns, so it can start only after the row is stored.
    const qint64 id = co_await _database->insert(companion);
    _pushToCloud(id);
}

QCoro::Task<void> VehicleRepositoryImpl::update(qint64 id, VehicleValues values)
{
    const auto self = shared_from_this();
    CompanyVehiclesCompanion companion = companionOf(values);
    companion.updatedAt = Clock::instance().now();
    const CompanyVehiclesTable t;
    co_await _database->update(companion, t.id.equals(id));
    _pushToCloud(id);
}

QCoro::Task<void> VehicleRepositoryImpl::remove(qint64 id)
{
    const auto self = shared_from_this();
    co_await office_sync::deleteRowEverywhere<CompanyVehiclesTable>(_database, _cloudSync, id);
}

Stream<QList<CompanyVehicle>> VehicleRepositoryImpl::watchAll(QString companyCode)
{
    const CompanyVehiclesTable t;
    auto query = _database->select(t);
    query.where(t.companyCode.equals(companyCode)).orderBy({t.plate.asc()});
    return query.watch();
}

void VehicleRepositoryImpl::_pushToCloud(qint64 id)
{
    // The lambda holds its own pointer to the service rather than this, so the push does not
    // depend on the repository's lifetime.
    const std::shared_ptr<CloudSyncService> cloud = _cloudSync;
    office_sync::startPush<CompanyVehiclesTable>(
        _database, id, [cloud](CompanyVehicle row) { return cloud->pushCompanyVehicle(std::move(row)); });
}
