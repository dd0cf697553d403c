// VehicleRepository over the local database and the cloud sync. Create
// through std::make_shared: a running operation keeps the repository alive.
#pragma once

#include "features/office/domain/repositories/vehicle_repository.h"

#include <memory>

class AppDatabase;
class CloudSyncService;

class VehicleRepositoryImpl : public VehicleRepository,
                              public std::enable_shared_from_this<VehicleRepositoryImpl> {
public:
    VehicleRepositoryImpl(std::shared_ptr<AppDatabase> database, std::shared_ptr<CloudSyncService> cloudSync);

    QCoro::Task<void> create(QString companyCode, VehicleValues values) override;
    QCoro::Task<void> update(qint64 id, VehicleValues values) override;
    QCoro::Task<void> remove(qint64 id) override;
    Stream<QList<CompanyVehicle>> watchAll(QString companyCode) override;

private:
    void _pushToCloud(qint64 id);

    std::shared_ptr<AppDatabase> _database;
    std::shared_ptr<CloudSyncService> _cloudSync;
};
