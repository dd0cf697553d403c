// The cloud steps that follow every local write of the office repositories:
// the push of the row as it is stored now, and the cloud deletion of a row
// deleted here. Both run without the caller waiting; what cannot be sent is
// queued by the sync, and an unexpected failure goes to the uncaught-error
// hook, never to the caller.
#pragma once

#include "core/cloud/cloud_sync_service.h"
#include "core/database/app_database.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace office_sync {

// Reads the row with that id and hands it to push. A row deleted meanwhile is
// not pushed (false).
template <typename Table>
QCoro::Task<bool> pushStoredRow(std::shared_ptr<AppDatabase> database, qint64 id,
                                std::function<QCoro::Task<bool>(typename Table::Row)> push)
{
    const Table table;
    const std::optional<typename Table::Row> row =
        co_await database->select(table).where(table.id.equals(id)).getSingleOrNull();
    if (!row) {
        co_return false;
    }
    co_return co_await push(*row);
}

// pushStoredRow, started without waiting.
template <typename Table>
void startPush(const std::shared_ptr<AppDatabase> &database, qint64 id,
               std::function<QCoro::Task<bool>(typename Table::Row)> push)
{
    CloudSyncService::pushWithoutWaiting(pushStoredRow<Table>(database, id, std::move(push)));
}

// CloudSyncService::deleteAndSync of a row already deleted here, started
// without waiting.
void startCloudDelete(const std::shared_ptr<CloudSyncService> &cloud,
                      const std::shared_ptr<AppDatabase> &database, const QString &companyCode, qint64 id,
                      const QString &table);

// Deletes the row with that id here, then starts its cloud deletion (the
// table of the same name, the row's company code) without waiting. Returns
// the deleted row; an unknown id deletes nothing anywhere.
template <typename Table>
QCoro::Task<std::optional<typename Table::Row>>
deleteRowEverywhere(std::shared_ptr<AppDatabase> database, std::shared_ptr<CloudSyncService> cloud, qint64 id)
{
    const Table table;
    const std::optional<typename Table::Row> row =
        co_await database->select(table).where(table.id.equals(id)).getSingleOrNull();
    if (!row) {
        co_return std::nullopt;
    }
    co_await database->deleteWhere(table, table.id.equals(id));
    startCloudDelete(cloud, database, row->companyCode, id, Table::entityName());
    co_return row;
}

} // namespace office_sync
