// The stock row of an article and the change of its quantity, shared by every
// write that moves stock: the office's manual movements and the discharges of
// interventions and their reversals. The change is a relative update of the
// stored quantity, never a value read earlier, so changes made at the same
// time add up instead of overwriting each other.
#pragma once

#include "core/database/database_ops.h"
#include "core/database/tables/database_tables.h"

#include <QCoro/QCoroTask>
#include <QString>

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

} // namespace warehouse_stock
