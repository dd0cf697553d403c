/*
 * Records a stock movement entered by hand: the quantity is checked and given its sign, then the
 * stock row and the movement row are written in one transaction. The pushes to the cloud start
 * after that transaction has ended, from the ids it returned.
 */
#include "features/office/data/repositories/warehouse_movement_repository_impl.h"

#include "core/cloud/cloud_sync_service.h"
#include "core/database/app_database.h"
#include "features/office/data/repositories/warehouse_stock_writes.h"

#include <cmath>
#include <stdexcept>

namespace {

// What one manual movement wrote.
struct RecordedMovement {
    // None when the change of quantity reports no stock row; the movement is still recorded and
    // pushed, and just the stock push is left out.
    std::optional<qint64> stockId;
    qint64 movementId = 0;
};

} // namespace

WarehouseMovementRepositoryImpl::WarehouseMovementRepositoryImpl(std::shared_ptr<AppDatabase> database,
                                                                 std::shared_ptr<CloudSyncService> cloudSync)
    : _database(std::move(database)), _cloudSync(std::move(cloudSync))
{
}

QString WarehouseMovementRepositoryImpl::manualMovementReason(WarehouseMovementDirection direction,
                                                              const QString &reasonText)
{
    return (direction == WarehouseMovementDirection::load ? QStringLiteral("Carico: ")
                                                          : QStringLiteral("Scarico: ")) +
           reasonText;
}

QCoro::Task<void> WarehouseMovementRepositoryImpl::recordManualMovement(QString articleCode,
                                                                        QString companyCode,
                                                                        WarehouseMovementDirection direction,
                                                                        QString reasonText, double quantity)
{
    const auto self = shared_from_this();
    // The finite check is needed beside the comparison: NaN <= 0 is false, and infinity is above
    // 0, so both would pass. Throwing here comes before any write.
    if (!std::isfinite(quantity) || quantity <= 0) {
        throw std::invalid_argument(
            QStringLiteral("a stock movement needs a quantity above 0, not %1").arg(quantity).toStdString());
    }
    // Unloading 5 becomes -5, and the same signed number goes to the stock change and into the
    // movement row.
    const double signedQuantity = direction == WarehouseMovementDirection::load ? quantity : -quantity;
    const QString reason = manualMovementReason(direction, reasonText);
    // The stock change and its movement stand or fall together.
    const auto record = [companyCode, articleCode, signedQuantity,
                         reason](DatabaseOps &tx) -> QCoro::Task<RecordedMovement> {
        RecordedMovement recorded;
        recorded.stockId =
            co_await warehouse_stock::changeQuantity(tx, companyCode, articleCode, signedQuantity);
        recorded.movementId = co_await tx.insert(
            WarehouseMovementsCompanion::insert(companyCode, articleCode, signedQuantity, reason));
        co_return recorded;
    };
    // The captures of a coroutine lambda live in the lambda object, not in the coroutine's frame,
    // so record must stay a named local until the transaction has been awaited.
    QCoro::Task<RecordedMovement> transaction = _database->transaction(record);
    const RecordedMovement recorded = co_await std::move(transaction);
    // A transaction that throws leaves at the co_await above, so neither push starts for rows that
    // were not kept.
    if (recorded.stockId) {
        warehouse_stock::startStockPush(_database, _cloudSync, *recorded.stockId);
    }
    warehouse_stock::startMovementPush(_database, _cloudSync, recorded.movementId);
}
