// Writes of the warehouse that every stock change shares: the stock row of an
// article, a change of its quantity by a relative update (so changes made at
// the same time add up instead of overwriting each other), the movement row
// that records it, and the pushes of both. The office's manual movements use
// them; the discharges of interventions record their movements the same way.
#pragma once

#include "core/cloud/cloud_sync_service.h"
#include "core/database/app_database.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace warehouse_stock {

// The company's stock row of the article, or none.
QCoro::Task<std::optional<WarehouseStockItem>> stockRowOf(DatabaseOps &database, QString companyCode,
                                                          QString articleCode);

// Adds delta to the quantity of the company's stock row of the article (a
// negative delta may take it below 0) and returns the row's id; none, with
// nothing written, when the article has no stock row. Run it inside the
// transaction that also records the movement.
QCoro::Task<std::optional<qint64>> changeQuantity(DatabaseOps &database, QString companyCode,
                                                  QString articleCode, double delta);

// Starts the push of the stock row with that id, without waiting.
void startStockPush(const std::shared_ptr<AppDatabase> &database,
                    const std::shared_ptr<CloudSyncService> &cloud, qint64 stockId);
// Starts the push of the company's stock row of the article, if there is one,
// without waiting.
void startStockPush(const std::shared_ptr<AppDatabase> &database,
                    const std::shared_ptr<CloudSyncService> &cloud, const QString &companyCode,
                    const QString &articleCode);
// Starts the push of the movement with that id, without waiting.
void startMovementPush(const std::shared_ptr<AppDatabase> &database,
                       const std::shared_ptr<CloudSyncService> &cloud, qint64 movementId);

} // namespace warehouse_stock
