// The office's ticket list: every ticket of the company with the name of
// its client, open tickets first, then those in progress, then the closed
// ones.
#pragma once

#include "core/database/tables/database_tables.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

struct OfficeTicketListItem {
    Ticket ticket;
    // None when the client is not among the company's clients (deleted, or
    // not on this device yet).
    std::optional<QString> clientName;

    bool operator==(const OfficeTicketListItem &) const = default;
};

// open 0, inProgress 1, closed 2.
int ticketStatusRank(TicketStatus status);

// The tickets sorted by status rank alone: within a rank they keep the order
// they came in (newest first from the repository). Client names come from
// the map of client id to name.
QList<OfficeTicketListItem> officeTicketList(const QList<Ticket> &tickets, const QHash<qint64, QString> &clientNames);
