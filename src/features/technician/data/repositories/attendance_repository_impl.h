// AttendanceRepository over the local database, the cloud sync and the
// network time. It keeps no data of its own.
//
// Lifetime: create with std::make_shared. Every operation holds the
// repository (and through it the database and the services) until it ends,
// also the pushes it started without waiting.
#pragma once

#include "core/cloud/cloud_sync_service.h"
#include "core/database/app_database.h"
#include "features/technician/data/services/network_time_service.h"
#include "features/technician/domain/repositories/attendance_repository.h"

#include <memory>

class AttendanceRepositoryImpl final : public AttendanceRepository,
                                       public std::enable_shared_from_this<AttendanceRepositoryImpl> {
public:
    AttendanceRepositoryImpl(std::shared_ptr<AppDatabase> database, std::shared_ptr<CloudSyncService> cloud,
                             std::shared_ptr<NetworkTimeService> networkTime);

    Stream<std::optional<TechnicianAttendance>> watchOpenShift(qint64 technicianId) override;
    Stream<QList<TechnicianAttendance>> watchHistory(qint64 technicianId) override;
    QCoro::Task<TechnicianAttendance> clockIn(QString companyCode, qint64 technicianId,
                                              QString technicianName) override;
    QCoro::Task<TechnicianAttendance> clockOut(qint64 attendanceId, qint64 technicianId) override;
    QCoro::Task<void> setBreakMinutes(qint64 attendanceId, qint64 minutes) override;
    QCoro::Task<void> addExpense(qint64 attendanceId, QString companyCode, qint64 technicianId, double amount,
                                 std::optional<QString> description) override;
    QCoro::Task<void> deleteShift(qint64 attendanceId, qint64 technicianId) override;

    // Re-reads the shift and hands it to the cloud sync; false when it is
    // gone or waits in the queue.
    QCoro::Task<bool> _pushAttendanceToCloud(qint64 id);
    QCoro::Task<bool> _pushExpenseToCloud(qint64 id);

private:
    QCoro::Task<TechnicianAttendance> readShift(qint64 id);

    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<CloudSyncService> m_cloud;
    std::shared_ptr<NetworkTimeService> m_networkTime;
};
