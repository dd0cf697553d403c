// Local deletes of rows together with their queued pushes. A repository that
// deletes the child rows of a deleted parent drops what waits to be sent for
// them in the same transaction or batch: no later queue pass may send a child
// whose parent is gone from the cloud, which the backend would refuse on
// every pass.
#pragma once

#include "core/database/database_ops.h"
#include "core/database/sql/table_info.h"
#include "core/database/tables/database_tables.h"

#include <QCoro/QCoroTask>

// The pending_pushes rows of the rows of table that where matches (read
// before those rows are deleted).
template <typename Table> SqlExpr queuedPushesOfRows(const Table &table, const SqlExpr &where)
{
    const PendingPushesTable pushes;
    const SqlExpr ofRows(pushes.recordId.qualifiedSql() + QStringLiteral(" IN (SELECT ") +
                             table.id.qualifiedSql() + QStringLiteral(" FROM ") +
                             quoteIdentifier(Table::entityName()) + QStringLiteral(" AS ") +
                             quoteIdentifier(table.aliasedName()) + QStringLiteral(" WHERE ") + where.sql() +
                             QLatin1Char(')'),
                         where.args());
    return pushes.targetTableName.equals(Table::entityName()) && ofRows;
}

// Deletes the rows of table that where matches and their queued pushes, in
// the caller's transaction.
template <typename Table>
QCoro::Task<void> deleteRowsWithQueuedPushes(DatabaseOps &tx, Table table, SqlExpr where)
{
    co_await tx.deleteWhere(PendingPushesTable(), queuedPushesOfRows(table, where));
    co_await tx.deleteWhere(table, where);
}

// The same as entries of a batch.
template <typename Table> void deleteRowsWithQueuedPushes(Batch &batch, const Table &table, const SqlExpr &where)
{
    batch.deleteWhere(PendingPushesTable(), queuedPushesOfRows(table, where));
    batch.deleteWhere(table, where);
}
