/*
 * Turns a period preset into a half-open span of days, and folds a period's shifts and expenses
 * into one summary per technician. Shifts are taken before expenses, both through one index from
 * technician id to list position, and the sort by name comes last. The money to reimburse is not
 * stored: it is summed on demand from the expenses a summary has collected.
 */
#include "features/office/presentation/screens/attendance_review.h"

#include <algorithm>
#include <cmath>

AttendancePeriod applyPreset(PeriodPreset preset, QDate today, AttendancePeriod current)
{
    switch (preset) {
    case PeriodPreset::day:
        return {today, today.addDays(1)};
    case PeriodPreset::week: {
        // Qt numbers the days from Monday 1 to Sunday 7, so a Wednesday goes back two days (1 - 3)
        // and a Sunday six (1 - 7).
        const QDate monday = today.addDays(1 - today.dayOfWeek());
        return {monday, monday.addDays(7)};
    }
    case PeriodPreset::month: {
        const QDate first(today.year(), today.month(), 1);
        return {first, first.addMonths(1)};
    }
    case PeriodPreset::custom:
        break;
    }
    return current;
}

qint64 amountCents(double amount)
{
    // Rounds instead of truncating because the product can fall just under the cent: 1.15 * 100.0
    // is slightly less than 115 and would be cut to 114.
    return std::llround(amount * 100.0);
}

qint64 TechnicianSummary::toReimburseCents() const
{
    qint64 cents = 0;
    for (const TechnicianExpense &expense : expenses) {
        if (!expense.reimbursed) {
            cents += amountCents(expense.amount);
        }
    }
    return cents;
}

QList<TechnicianSummary> buildSummaries(const QList<TechnicianAttendance> &shifts,
                                        const QList<TechnicianExpense> &expenses,
                                        const QHash<qint64, QString> &names, const PremiumRates &rates,
                                        const HolidayCalendar &calendar,
                                        const std::function<QString(qint64)> &fallbackName)
{
    QList<TechnicianSummary> summaries;
    // Positions, not pointers, since an append may move the summaries. The final sort makes them
    // stale, so no lookup may follow it.
    QHash<qint64, qsizetype> indexOf;
    // The returned reference holds only until the next call, which may append.
    const auto summaryOf = [&](qint64 technicianId, const std::function<QString()> &otherwise) -> TechnicianSummary & {
        auto it = indexOf.find(technicianId);
        if (it == indexOf.end()) {
            TechnicianSummary summary;
            summary.technicianId = technicianId;
            summary.name = names.contains(technicianId) ? names.value(technicianId) : otherwise();
            summaries.append(std::move(summary));
            it = indexOf.insert(technicianId, summaries.size() - 1);
        }
        return summaries[*it];
    };
    for (const TechnicianAttendance &shift : shifts) {
        TechnicianSummary &summary = summaryOf(shift.technicianId, [&] { return shift.technicianName; });
        summary.shifts.append(shift);
        summary.workedMinutes += netWorkedMinutes(shift).value_or(0);
        summary.breakMinutes += shift.breakMinutes;
        summary.premiumMinutes += premiumMinutesFor(shift, rates, calendar).value_or(0);
    }
    for (const TechnicianExpense &expense : expenses) {
        TechnicianSummary &summary =
            summaryOf(expense.technicianId, [&] { return fallbackName(expense.technicianId); });
        summary.expenses.append(expense);
    }
    // Stable, so names equal in lower case keep their order of first appearance.
    std::stable_sort(summaries.begin(), summaries.end(), [](const TechnicianSummary &a, const TechnicianSummary &b) {
        return a.name.toLower() < b.name.toLower();
    });
    return summaries;
}
