// The pushes of the office's warehouse writes: a stock row (by id, or the
// company's row of an article) and a movement row. The stock row itself and
// the change of its quantity are in core/database/warehouse_stock_quantity.h,
// which the discharges of interventions share.
#pragma once

#include "core/cloud/cloud_sync_service.h"
#include "core/database/app_database.h"
#include "core/database/warehouse_stock_quantity.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace warehouse_stock {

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
