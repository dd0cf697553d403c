// WarehouseMovementRepository over the local database and the cloud sync.
// Create through std::make_shared: a running operation keeps the repository
// alive.
#pragma once

#include "features/office/domain/repositories/warehouse_movement_repository.h"

#include <memory>

class AppDatabase;
class CloudSyncService;

class WarehouseMovementRepositoryImpl : public WarehouseMovementRepository,
                                        public std::enable_shared_from_this<WarehouseMovementRepositoryImpl> {
public:
    WarehouseMovementRepositoryImpl(std::shared_ptr<AppDatabase> database,
                                    std::shared_ptr<CloudSyncService> cloudSync);

    QCoro::Task<void> recordManualMovement(QString articleCode, QString companyCode,
                                           WarehouseMovementDirection direction, QString reasonText,
                                           double quantity) override;

    // "Carico: <text>" or "Scarico: <text>": stored data that the report and
    // the warehouse screens read, never localised.
    static QString manualMovementReason(WarehouseMovementDirection direction, const QString &reasonText);

private:
    std::shared_ptr<AppDatabase> _database;
    std::shared_ptr<CloudSyncService> _cloudSync;
};
