/*
 * Finds a stock row by company and article, then adjusts its quantity by row id. The lookup
 * supplies only the id; the arithmetic is left to SQLite.
 */
#include "core/database/warehouse_stock_quantity.h"

namespace warehouse_stock {

// The codes are taken by value so that they live in the coroutine across its suspensions; database
// is a reference and must outlive the task.
QCoro::Task<std::optional<WarehouseStockItem>> stockRowOf(DatabaseOps &database, QString companyCode,
                                                          QString articleCode)
{
    const WarehouseStockItemsTable t;
    co_return co_await database.select(t)
        .where(t.companyCode.equals(companyCode) && t.articleCode.equals(articleCode))
        .getSingleOrNull();
}

QCoro::Task<std::optional<qint64>> changeQuantity(DatabaseOps &database, QString companyCode,
                                                  QString articleCode, double delta)
{
    const std::optional<WarehouseStockItem> stock = co_await stockRowOf(database, companyCode, articleCode);
    if (!stock) {
        co_return std::nullopt;
    }
    // Named lists: GCC 12 rejects braced lists inside a co_await expression.
    const QList<SqlValue> args{SqlValue(delta), SqlValue(stock->id)};
    // SQLite adds to the quantity stored at that moment: from 5, changes of -2 and -1 leave 2 in
    // either order.
    co_await database.customStatement(
        QStringLiteral(
            "UPDATE warehouse_stock_items SET quantity_on_hand = quantity_on_hand + ? WHERE id = ?"),
        args);
    co_return stock->id;
}

} // namespace warehouse_stock
