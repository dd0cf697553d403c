#include "shared/widgets/month_grid.h"

#include "core/theme/app_colors.h"
#include "shared/widgets/date_picker_model.h"

#include <QVariantMap>

#include <algorithm>

namespace month_grid {

QDate firstOfMonth(QDate date)
{
    return QDate(date.year(), date.month(), 1);
}

QDate gridStart(QDate month)
{
    return DatePickerModel::gridStart(firstOfMonth(month));
}

QDateTime gridEnd(QDate month)
{
    return gridStart(month).addDays(kGridDays).startOfDay();
}

QList<DayCell> monthCells(QDate month, QDate today, const QList<Intervention> &interventions)
{
    const QDate first = firstOfMonth(month);
    const QDate start = gridStart(first);
    QList<DayCell> cells;
    cells.reserve(kGridDays);
    for (int k = 0; k < kGridDays; ++k) {
        const QDate date = start.addDays(k);
        cells.append({.date = date, .inMonth = date.month() == first.month(), .isToday = date == today});
    }
    for (const Intervention &intervention : interventions) {
        if (!intervention.scheduledAt) {
            continue;
        }
        const qint64 index = start.daysTo(intervention.scheduledAt->toLocalTime().date());
        if (index < 0 || index >= kGridDays) {
            continue;
        }
        cells[static_cast<int>(index)].interventions.append(intervention);
    }
    for (DayCell &cell : cells) {
        std::stable_sort(
            cell.interventions.begin(), cell.interventions.end(),
            [](const Intervention &a, const Intervention &b) { return *a.scheduledAt < *b.scheduledAt; });
    }
    return cells;
}

QString chipText(const AppDates &dates, const Intervention &intervention)
{
    if (!intervention.scheduledAt) {
        return intervention.clientName;
    }
    return dates.time(*intervention.scheduledAt) + QLatin1Char(' ') + intervention.clientName;
}

namespace {

// The time line of a stacked chip: the time, whose "AM"/"PM" may go to a
// line of its own in a narrow cell (the locale joins them with a no-break
// space).
QString chipTime(const AppDates &dates, const Intervention &intervention)
{
    if (!intervention.scheduledAt) {
        return {};
    }
    QString time = dates.time(*intervention.scheduledAt);
    time.replace(QChar(0x202F), QLatin1Char(' ')).replace(QChar(0x00A0), QLatin1Char(' '));
    return time;
}

} // namespace

QVariantList cellsForView(const QList<DayCell> &cells, const AppDates &dates,
                          const std::function<QString(int hidden)> &moreText)
{
    QVariantList result;
    for (const DayCell &cell : cells) {
        QVariantList chips;
        for (qsizetype i = 0; i < std::min<qsizetype>(cell.interventions.size(), kChipLimit); ++i) {
            const Intervention &intervention = cell.interventions[i];
            chips.append(
                QVariantMap{{QStringLiteral("id"), intervention.id},
                            {QStringLiteral("text"), chipText(dates, intervention)},
                            {QStringLiteral("time"), chipTime(dates, intervention)},
                            {QStringLiteral("client"), intervention.clientName},
                            {QStringLiteral("color"), approvalStatusColor(intervention.approvalStatus)}});
        }
        const int hidden = static_cast<int>(cell.interventions.size()) - kChipLimit;
        const int narrowHidden = static_cast<int>(cell.interventions.size()) - kNarrowChipLimit;
        result.append(QVariantMap{
            {QStringLiteral("date"), cell.date.toString(Qt::ISODate)},
            {QStringLiteral("day"), cell.date.day()},
            {QStringLiteral("inMonth"), cell.inMonth},
            {QStringLiteral("isToday"), cell.isToday},
            {QStringLiteral("chips"), chips},
            {QStringLiteral("moreText"), hidden > 0 ? moreText(hidden) : QString()},
            {QStringLiteral("narrowMoreText"), narrowHidden > 0 ? moreText(narrowHidden) : QString()}});
    }
    return result;
}

QColor approvalStatusColor(ReportApprovalStatus status)
{
    switch (status) {
    case ReportApprovalStatus::pendingApproval:
        return QColor::fromRgb(AppColors::accentOrange);
    case ReportApprovalStatus::approved:
        return QColor::fromRgb(0xFF2FBF71);
    case ReportApprovalStatus::notSubmitted:
        break;
    }
    return QColor::fromRgb(AppColors::navy);
}

} // namespace month_grid
