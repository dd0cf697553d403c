/*
 * Turns a flat list of reports into what an archive can browse, by dating each report, cutting the
 * list to a period and grouping it by client. The date chosen by reportDate() serves both the
 * period test and the sort, so a report is placed by the date that admitted it. Grouping keeps the
 * order of its input, so a filtered list stays newest first within each client.
 */
#include "features/office/presentation/screens/approved_reports.h"

#include <algorithm>

QDateTime reportDate(const Intervention &report)
{
    if (report.approvedAt) {
        return *report.approvedAt;
    }
    if (report.completedAt) {
        return *report.completedAt;
    }
    if (report.scheduledAt) {
        return *report.scheduledAt;
    }
    return report.createdAt;
}

QList<Intervention> filterReportsByPeriod(QList<Intervention> reports, std::optional<QDate> from,
                                          std::optional<QDate> to)
{
    // Calendar arithmetic on the dates: adding 86,400 s to a midnight lands
    // an hour off on the days the clocks change.
    const QDateTime start = from ? from->startOfDay() : QDateTime();
    // With `from` and `to` both 10 May, the range runs from 10 May 00:00 to before 11 May 00:00,
    // so a report of 23:59 is kept.
    const QDateTime end = to ? to->addDays(1).startOfDay() : QDateTime();
    QList<Intervention> kept;
    for (Intervention &report : reports) {
        const QDateTime date = reportDate(report);
        if ((!from || date >= start) && (!to || date < end)) {
            // The date was taken before this move, and the moved-from report is not read again.
            kept.append(std::move(report));
        }
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Intervention &a, const Intervention &b) {
        return reportDate(a) > reportDate(b);
    });
    return kept;
}

ApprovedReportGroups groupApprovedByClient(const QList<Intervention> &reports,
                                           const QHash<qint64, Client> &clientsById)
{
    ApprovedReportGroups groups;
    for (const Intervention &report : reports) {
        if (!report.clientId || !clientsById.contains(*report.clientId)) {
            groups.withoutClient.append(report);
            continue;
        }
        const qint64 clientId = *report.clientId;
        auto it = groups.byClient.find(clientId);
        if (it == groups.byClient.end()) {
            // QHash has no order of its own, so the id is noted here, once, at the client's first
            // report.
            groups.clientIds.append(clientId);
            it = groups.byClient.insert(clientId, {});
        }
        it->append(report);
    }
    return groups;
}
