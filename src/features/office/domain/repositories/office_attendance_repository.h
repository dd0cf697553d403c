// The office's side of the shift and expense tables that the technicians
// write: the whole company's shifts and expenses over a period, watched, and
// the reimbursement mark of an expense.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/utils/stream.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

class OfficeAttendanceRepository {
public:
    virtual ~OfficeAttendanceRepository() = default;

    // The company's shifts clocked in (rounded) at or after `from` and before
    // `to`, open or closed, newest clock-in first; again after every change.
    virtual Stream<QList<TechnicianAttendance>> watchAttendances(QString companyCode, QDateTime from,
                                                                 QDateTime to) = 0;
    // The company's expenses recorded at or after `from` and before `to`
    // (whatever the period of their shift), newest first; again after every
    // change.
    virtual Stream<QList<TechnicianExpense>> watchExpenses(QString companyCode, QDateTime from,
                                                           QDateTime to) = 0;
    // Marks the expense reimbursed (now) or not (no date); completes once the
    // local row is written, the push goes on without the caller.
    virtual QCoro::Task<void> setExpenseReimbursed(qint64 expenseId, bool reimbursed) = 0;
};
