// The decisions of the office's attendance review: the period presets (a day,
// the week from Monday, the month, or a span picked by hand) as local
// calendar days, and the per-technician summaries of a period's shifts and
// expenses with their worked, break and premium minutes and the money still
// to reimburse. Pure functions; OfficeAttendanceViewModel shows them.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/holidays/holiday_calendar.h"
#include "features/technician/domain/attendance/attendance_premiums.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

enum class PeriodPreset { day, week, month, custom };

// A period of whole local days: from 00:00 of `first` (included) to 00:00 of
// `end` (excluded), the day after the last one.
struct AttendancePeriod {
    QDate first;
    QDate end;

    QDateTime from() const { return first.startOfDay(); }
    QDateTime to() const { return end.startOfDay(); }
    // The last day shown: the day before `end`.
    QDate lastDay() const { return end.addDays(-1); }

    bool operator==(const AttendancePeriod &) const = default;
};

// The period of a preset on the day `today`; `custom` keeps `current`.
AttendancePeriod applyPreset(PeriodPreset preset, QDate today, AttendancePeriod current);

// One technician's figures for a period.
struct TechnicianSummary {
    qint64 technicianId = 0;
    QString name;
    QList<TechnicianAttendance> shifts;
    QList<TechnicianExpense> expenses;
    int workedMinutes = 0;
    int breakMinutes = 0;
    int premiumMinutes = 0;

    // The expenses not yet reimbursed, in cents (each amount rounded to the
    // cent before it is added, so no binary fraction accumulates).
    qint64 toReimburseCents() const;
};

// An amount stored in the expense table, in whole cents.
qint64 amountCents(double amount);

// The summaries of a period, one per technician who has a shift or an
// expense in it, by name in lower case. A technician is named from `names`
// (the company's technicians by id), else from the name stored on the shift,
// else by `fallbackName(id)` (a technician with expenses only). An open shift
// adds its break minutes and nothing else.
QList<TechnicianSummary> buildSummaries(const QList<TechnicianAttendance> &shifts,
                                        const QList<TechnicianExpense> &expenses,
                                        const QHash<qint64, QString> &names, const PremiumRates &rates,
                                        const HolidayCalendar &calendar,
                                        const std::function<QString(qint64)> &fallbackName);
