// OfficeAttendanceRepository over the local database and the cloud sync. It
// keeps no state. Create through std::make_shared: a running operation keeps
// the repository alive.
#pragma once

#include "features/office/domain/repositories/office_attendance_repository.h"

#include <memory>

class AppDatabase;
class CloudSyncService;

class OfficeAttendanceRepositoryImpl final
    : public OfficeAttendanceRepository,
      public std::enable_shared_from_this<OfficeAttendanceRepositoryImpl> {
public:
    OfficeAttendanceRepositoryImpl(std::shared_ptr<AppDatabase> database,
                                   std::shared_ptr<CloudSyncService> cloudSync);

    Stream<QList<TechnicianAttendance>> watchAttendances(QString companyCode, QDateTime from,
                                                         QDateTime to) override;
    Stream<QList<TechnicianExpense>> watchExpenses(QString companyCode, QDateTime from, QDateTime to) override;
    QCoro::Task<void> setExpenseReimbursed(qint64 expenseId, bool reimbursed) override;

private:
    // Re-reads the expense and pushes it, without waiting.
    void _pushExpenseToCloud(qint64 expenseId);

    std::shared_ptr<AppDatabase> _database;
    std::shared_ptr<CloudSyncService> _cloudSync;
};
