// The company's stock rows below their article's critical threshold, the
// emptiest first: the dashboard's critical figure and list.
#pragma once

#include "core/database/app_database_provider.h"
#include "core/providers/providers.h"
#include "core/session/session_providers.h"
#include "core/utils/mapped_stream.h"

// One query over the stock rows joined with their catalogue articles, watched
// on both tables, so a stock change and a threshold change each re-emit. An
// article joins by company and code, as the warehouse page compares a stock
// row with the company's own article: another company's article of the same
// code neither joins nor doubles a row. A quantity equal to the threshold is
// not critical; a stock row without an article never is.
inline Stream<QList<WarehouseStockItem>> watchCriticalStockItems(AppDatabase &database, const QString &companyCode)
{
    const WarehouseStockItemsTable s;
    const ArticleCatalogItemsTable a;
    auto query = database.select(s).join({innerJoin(
        a, a.code.equalsColumn(s.articleCode) && a.companyCode.equalsColumn(s.companyCode))});
    query.where(s.companyCode.equals(companyCode) &&
                SqlExpr(s.quantityOnHand.qualifiedSql() + QStringLiteral(" < ") +
                        a.criticalStockThreshold.qualifiedSql()))
        .orderBy({s.quantityOnHand.asc(), s.articleName.asc()});
    return MappedStream<QList<TypedResult>, QList<WarehouseStockItem>>::create(
        query.watch(), [s](const QList<TypedResult> &rows) {
            QList<WarehouseStockItem> items;
            items.reserve(rows.size());
            for (const TypedResult &row : rows) {
                items.append(row.read(s));
            }
            return items;
        });
}

inline const StreamProvider<QList<WarehouseStockItem>> criticalStockItemsProvider(
    [](Ref ref) {
        return watchCriticalStockItems(*ref.watch(appDatabaseProvider), ref.watch(currentCompanyCodeProvider));
    },
    {.name = "criticalStockItemsProvider"});
