/*
 * Each ticket is joined to its client's name by a hash look-up, then the joined rows are sorted by
 * ticketStatusRank.
 */
#include "features/tickets/domain/office_ticket_list.h"

#include <algorithm>

int ticketStatusRank(TicketStatus status)
{
    switch (status) {
    case TicketStatus::open:
        return 0;
    case TicketStatus::inProgress:
        return 1;
    case TicketStatus::closed:
        return 2;
    }
    // Reached only by a number outside the enumerators, which then sorts with the closed tickets.
    return 2;
}

QList<OfficeTicketListItem> officeTicketList(const QList<Ticket> &tickets, const QHash<qint64, QString> &clientNames)
{
    QList<OfficeTicketListItem> items;
    items.reserve(tickets.size());
    for (const Ticket &ticket : tickets) {
        const auto name = clientNames.constFind(ticket.clientId);
        items.append({ticket, name == clientNames.cend() ? std::nullopt : std::optional<QString>(*name)});
    }
    // Must be stable: closed A, open B, open C becomes B, C, A.
    std::stable_sort(items.begin(), items.end(), [](const OfficeTicketListItem &a, const OfficeTicketListItem &b) {
        return ticketStatusRank(a.ticket.status) < ticketStatusRank(b.ticket.status);
    });
    return items;
}
