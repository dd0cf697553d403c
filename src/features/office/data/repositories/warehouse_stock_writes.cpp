/*
 * Starts the cloud pushes that follow a warehouse write and returns without their result. With an
 * id at hand the shared push helper is given the table and the id; a stock row known only by
 * company and article is looked up by a small coroutine first.
 */
#include "features/office/data/repositories/warehouse_stock_writes.h"

#include "core/cloud/cloud_write_steps.h"

namespace warehouse_stock {

namespace {

// Takes its arguments by value because the task can outlive the call that started it; references
// would then dangle. False means there was no row to push.
QCoro::Task<bool> pushStockOfArticle(std::shared_ptr<AppDatabase> database,
                                     std::shared_ptr<CloudSyncService> cloud, QString companyCode,
                                     QString articleCode)
{
    const std::optional<WarehouseStockItem> row = co_await stockRowOf(*database, companyCode, articleCode);
    if (!row) {
        co_return false;
    }
    co_return co_await cloud->pushWarehouseStockItem(*row);
}

} // namespace

void startStockPush(const std::shared_ptr<AppDatabase> &database,
                    const std::shared_ptr<CloudSyncService> &cloud, qint64 stockId)
{
    // The lambda copies the shared pointer, since the reference parameter may be gone when the row
    // arrives.
    office_sync::startPush<WarehouseStockItemsTable>(database, stockId, [cloud](WarehouseStockItem row) {
        return cloud->pushWarehouseStockItem(std::move(row));
    });
}

void startStockPush(const std::shared_ptr<AppDatabase> &database,
                    const std::shared_ptr<CloudSyncService> &cloud, const QString &companyCode,
                    const QString &articleCode)
{
    CloudSyncService::pushWithoutWaiting(pushStockOfArticle(database, cloud, companyCode, articleCode));
}

void startMovementPush(const std::shared_ptr<AppDatabase> &database,
                       const std::shared_ptr<CloudSyncService> &cloud, qint64 movementId)
{
    office_sync::startPush<WarehouseMovementsTable>(database, movementId, [cloud](WarehouseMovement row) {
        return cloud->pushWarehouseMovement(std::move(row));
    });
}

} // namespace warehouse_stock
