/*
 * Serves a company's attendances and expenses for a period as watched queries, newest first, and
 * records whether an expense was reimbursed. The lists read only the local database; the
 * reimbursement is written there first and then pushed to the cloud without waiting.
 */
#include "features/office/data/repositories/office_attendance_repository_impl.h"

#include "core/cloud/cloud_sync_service.h"
#include "core/cloud/cloud_write_steps.h"
#include "core/database/app_database.h"
#include "platform/clock.h"

OfficeAttendanceRepositoryImpl::OfficeAttendanceRepositoryImpl(std::shared_ptr<AppDatabase> database,
                                                               std::shared_ptr<CloudSyncService> cloudSync)
    : _database(std::move(database)), _cloudSync(std::move(cloudSync))
{
}

Stream<QList<TechnicianAttendance>>
OfficeAttendanceRepositoryImpl::watchAttendances(QString companyCode, QDateTime from, QDateTime to)
{
    const TechnicianAttendancesTable t;
    auto query = _database->select(t);
    // The start is included and the end is not, so an attendance rounded to exactly midnight
    // belongs to the day that begins then, and adjoining periods never both show it.
    query
        .where(t.companyCode.equals(companyCode) && t.clockInRounded.isBiggerOrEqual(from) &&
               t.clockInRounded.isSmallerThan(to))
        .orderBy({t.clockInRounded.desc()});
    return query.watch();
}

Stream<QList<TechnicianExpense>> OfficeAttendanceRepositoryImpl::watchExpenses(QString companyCode, QDateTime from,
                                                                              QDateTime to)
{
    const TechnicianExpensesTable t;
    auto query = _database->select(t);
    query
        .where(t.companyCode.equals(companyCode) && t.createdAt.isBiggerOrEqual(from) &&
               t.createdAt.isSmallerThan(to))
        .orderBy({t.createdAt.desc()});
    return query.watch();
}

QCoro::Task<void> OfficeAttendanceRepositoryImpl::setExpenseReimbursed(qint64 expenseId, bool reimbursed)
{
    const auto self = shared_from_this();
    TechnicianExpensesCompanion values;
    values.reimbursed = reimbursed;
    // Flag and time change in one update so that they agree: withdrawing the reimbursement clears
    // the time, and marking it again stores the current one.
    values.reimbursedAt = reimbursed ? std::optional(Clock::instance().now()) : std::optional<QDateTime>();
    const TechnicianExpensesTable t;
    co_await _database->update(values, t.id.equals(expenseId));
    // Started only after the update has finished, because the push reads the row again by its id.
    _pushExpenseToCloud(expenseId);
}

void OfficeAttendanceRepositoryImpl::_pushExpenseToCloud(qint64 expenseId)
{
    const std::shared_ptr<CloudSyncService> cloud = _cloudSync;
    office_sync::startPush<TechnicianExpensesTable>(_database, expenseId, [cloud](TechnicianExpense row) {
        return cloud->pushTechnicianExpense(std::move(row));
    });
}
