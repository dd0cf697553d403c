// The archive of approved reports as the office browses it: the date a report
// is filed under, the reports of a period of calendar days, and the grouping
// by client. Pure functions over the rows; the archive's view model shows
// them.
#pragma once

#include "core/database/tables/database_tables.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>

#include <optional>

// The date a report is filed under: its approval, else its completion, else
// its schedule, else its creation.
QDateTime reportDate(const Intervention &report);

// The reports whose report date lies from 00:00 of `from` up to, but
// excluding, 00:00 of the day after `to` (local calendar days, so a day of a
// daylight-saving change is whole too); none leaves that side open. Newest
// report date first; equal dates keep their order.
QList<Intervention> filterReportsByPeriod(QList<Intervention> reports, std::optional<QDate> from,
                                          std::optional<QDate> to);

// The approved reports by client: the clients in the order of their first
// report, each with its reports, and the reports whose client is not among
// the company's (no client id, or a client no longer here). Every list keeps
// the order of the input.
struct ApprovedReportGroups {
    QList<qint64> clientIds;
    QHash<qint64, QList<Intervention>> byClient;
    QList<Intervention> withoutClient;
};
ApprovedReportGroups groupApprovedByClient(const QList<Intervention> &reports,
                                           const QHash<qint64, Client> &clientsById);
