// The office's ticket list as the tickets section shows it: the company's
// tickets (allTicketsProvider) sorted by status, each with its client's name
// from the clients' current value (no names while the clients have none).
// Loading and failing as the tickets do.
#pragma once

#include "core/company_lists/company_list_providers.h"
#include "core/tickets/ticket_providers.h"
#include "features/tickets/domain/office_ticket_list.h"

inline const Provider<AsyncValue<QList<OfficeTicketListItem>>> officeTicketListProvider(
    [](Ref ref) {
        const AsyncValue<QList<Ticket>> tickets = ref.watch(allTicketsProvider);
        const AsyncValue<QList<Client>> clients = ref.watch(clientsProvider);
        QHash<qint64, QString> names;
        if (clients.hasValue()) {
            for (const Client &client : clients.value()) {
                names.insert(client.id, client.name);
            }
        }
        AsyncValue<QList<OfficeTicketListItem>> list;
        if (tickets.hasValue()) {
            list = AsyncValue<QList<OfficeTicketListItem>>::data(officeTicketList(tickets.value(), names));
        }
        if (tickets.hasError()) {
            list = AsyncValue<QList<OfficeTicketListItem>>::error(tickets.error()).withPrevious(list);
        } else if (tickets.isLoading()) {
            list = AsyncValue<QList<OfficeTicketListItem>>::loading().withPrevious(list);
        }
        return list;
    },
    {.name = "officeTicketListProvider"});
