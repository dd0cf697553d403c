// The technician's side of attendance: the open shift and the recent
// history, clock-in and clock-out at network time (stored as read and rounded
// to the half hour), the break and expenses of a closed shift, and deleting a
// shift. The office reads the same tables.
//
// Writes change the local tables first and push the written rows to the
// cloud without waiting; a push that cannot be sent waits in the sync queue,
// so attendance works offline.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/utils/stream.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <stdexcept>

// clockIn while the technician has an open shift; nothing was written.
class OpenShiftExistsError : public std::logic_error {
public:
    explicit OpenShiftExistsError(qint64 openShiftId);
    qint64 openShiftId() const { return m_openShiftId; }

private:
    qint64 m_openShiftId;
};

class AttendanceRepository {
public:
    virtual ~AttendanceRepository() = default;

    // The technician's open shift (no rounded clock-out), newest clock-in
    // first, or none.
    virtual Stream<std::optional<TechnicianAttendance>> watchOpenShift(qint64 technicianId) = 0;
    // The technician's last 30 shifts, open or closed, newest clock-in first.
    virtual Stream<QList<TechnicianAttendance>> watchHistory(qint64 technicianId) = 0;

    // Opens a shift at network time and returns it. Fails with
    // OpenShiftExistsError when the technician has an open shift, checked
    // before the time is read and again, together with the insert, after it.
    virtual QCoro::Task<TechnicianAttendance> clockIn(QString companyCode, qint64 technicianId,
                                                      QString technicianName) = 0;
    // Closes the shift at network time when it is the technician's and still
    // open; otherwise writes nothing. Returns the row as stored afterwards.
    virtual QCoro::Task<TechnicianAttendance> clockOut(qint64 attendanceId, qint64 technicianId) = 0;
    virtual QCoro::Task<void> setBreakMinutes(qint64 attendanceId, qint64 minutes) = 0;
    // amount in the company currency; description may be none.
    virtual QCoro::Task<void> addExpense(qint64 attendanceId, QString companyCode, qint64 technicianId,
                                         double amount, std::optional<QString> description) = 0;
    // Deletes the technician's own shift with its expenses, here and in the
    // cloud; nothing for a shift of another technician or one that is gone.
    virtual QCoro::Task<void> deleteShift(qint64 attendanceId, qint64 technicianId) = 0;

    // Shifts the history holds at most.
    static constexpr int kHistoryLimit = 30;
};
