// The one row a company has in a per-company settings table (attendance,
// payroll): written by the repository that owns the table, then pushed.
#pragma once

#include "core/database/app_database.h"
#include "core/database/sync_id.h"
#include "platform/clock.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

// Inserts the company's row with `values` under the id every device gives it
// (SyncId::forCompanySingleton(kind, companyCode)), so that first saves on two
// devices end as one row in the cloud, or updates the stored row with them,
// its other columns kept. Reading and writing run in one transaction, so two
// quick saves never both insert. Gives the row's id.
template <typename Table>
QCoro::Task<qint64> writeCompanySingletonRow(std::shared_ptr<AppDatabase> database, QString kind,
                                             QString companyCode, typename Table::Companion values)
{
    const auto write = [kind, companyCode, values](DatabaseOps &tx) -> QCoro::Task<qint64> {
        typename Table::Companion change = values;
        change.updatedAt = Clock::instance().now();
        const Table t;
        const std::optional<typename Table::Row> row =
            co_await tx.select(t).where(t.companyCode.equals(companyCode)).getSingleOrNull();
        if (!row) {
            change.id = SyncId::forCompanySingleton(kind, companyCode);
            change.companyCode = companyCode;
            co_return co_await tx.insert(change);
        }
        co_await tx.update(change, t.id.equals(row->id));
        co_return row->id;
    };
    QCoro::Task<qint64> written = database->transaction(write);
    co_return co_await std::move(written);
}
