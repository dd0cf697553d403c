// The providers of the ticket screens: the repository, the company's
// tickets (the office's list), one client's tickets, one ticket and its
// messages. The company list follows currentCompanyCodeProvider: a change of
// session builds it again with a new query. Family arguments are compared by
// value: one member per id. Nothing here disposes itself: once read, a
// provider (and each family member) lives as long as the container.
#pragma once

#include "core/cloud/cloud_sync_service_provider.h"
#include "core/database/app_database_provider.h"
#include "core/providers/providers.h"
#include "core/session/session_providers.h"
#include "core/tickets/ticket_repository_impl.h"

#include <memory>
#include <optional>

inline const Provider<std::shared_ptr<TicketRepository>> ticketRepositoryProvider(
    [](Ref ref) -> std::shared_ptr<TicketRepository> {
        return std::make_shared<TicketRepositoryImpl>(ref.watch(appDatabaseProvider),
                                                      ref.watch(cloudSyncServiceProvider));
    },
    {.name = "ticketRepositoryProvider"});

// Every ticket of the signed-in company, newest first.
inline const StreamProvider<QList<Ticket>> allTicketsProvider(
    [](Ref ref) {
        return ref.watch(ticketRepositoryProvider)->watchAll(ref.watch(currentCompanyCodeProvider));
    },
    {.name = "allTicketsProvider"});

// One client's tickets, newest first.
inline const StreamProviderFamily<QList<Ticket>, qint64> clientTicketsProvider(
    [](Ref ref, const qint64 &clientId) {
        return ref.watch(ticketRepositoryProvider)->watchForClient(clientId);
    },
    {.name = "clientTicketsProvider"});

// The ticket, or none while no row has the id.
inline const StreamProviderFamily<std::optional<Ticket>, qint64> ticketProvider(
    [](Ref ref, const qint64 &ticketId) {
        return ref.watch(ticketRepositoryProvider)->watchTicket(ticketId);
    },
    {.name = "ticketProvider"});

// The ticket's messages, oldest first.
inline const StreamProviderFamily<QList<TicketMessage>, qint64> ticketMessagesProvider(
    [](Ref ref, const qint64 &ticketId) {
        return ref.watch(ticketRepositoryProvider)->watchMessages(ticketId);
    },
    {.name = "ticketMessagesProvider"});
