// What both campaign repositories do alike over their own table: the watched
// lists, newest first (by created_at, then by id for campaigns of the same
// second), the one-row watch, the office's decisions and the update that is
// pushed without waiting.
#pragma once

#include "core/cloud/cloud_write_steps.h"
#include "core/database/app_database.h"
#include "platform/clock.h"

#include <functional>
#include <memory>
#include <optional>

namespace campaign_queries {

template <typename Table>
Stream<QList<typename Table::Row>> watchNewestFirst(AppDatabase &database, const SqlExpr &where)
{
    const Table t;
    auto query = database.select(t);
    query.where(where).orderBy({t.createdAt.desc(), t.id.desc()});
    return query.watch();
}

template <typename Table>
Stream<QList<typename Table::Row>> watchCompany(AppDatabase &database, const QString &companyCode)
{
    const Table t;
    return watchNewestFirst<Table>(database, t.companyCode.equals(companyCode));
}

// Assigned by name, letter case included; campaigns without a technician
// never match.
template <typename Table>
Stream<QList<typename Table::Row>> watchTechnician(AppDatabase &database, const QString &companyCode,
                                                   const QString &technicianName)
{
    const Table t;
    return watchNewestFirst<Table>(database, t.companyCode.equals(companyCode) &&
                                                 t.assignedTechnician.equals(technicianName));
}

// The row with that id, or none while there is none.
template <typename Table>
Stream<std::optional<typename Table::Row>> watchById(AppDatabase &database, qint64 id)
{
    const Table t;
    auto query = database.select(t);
    query.where(t.id.equals(id));
    return query.watchSingleOrNull();
}

// Writes the changes into the row with that id, then pushes the row as it
// is stored by then, without waiting.
template <typename Table>
QCoro::Task<void> updateThenPush(std::shared_ptr<AppDatabase> database, qint64 id,
                                 typename Table::Companion changes,
                                 std::function<QCoro::Task<bool>(typename Table::Row)> push)
{
    const Table t;
    co_await database->update(changes, t.id.equals(id));
    office_sync::startPush<Table>(database, id, std::move(push));
}

// The office's decisions, alike for both kinds: an approval now, with the
// note cleared; a change request with its note, every time kept.
template <typename Companion> Companion approval()
{
    Companion changes;
    changes.approvalStatus = ReportApprovalStatus::approved;
    changes.approvedAt = Clock::instance().now();
    changes.rejectionNote = std::optional<QString>();
    return changes;
}
template <typename Companion> Companion changeRequest(const std::optional<QString> &note)
{
    Companion changes;
    changes.approvalStatus = ReportApprovalStatus::pendingApproval;
    changes.rejectionNote = note;
    return changes;
}

} // namespace campaign_queries
