// Support tickets and their message threads. A client opens a ticket; the
// client and the office then write messages on it and the office moves it
// through its states. Every write is stored here first and then pushed
// without waiting; the watches follow local writes and pulls alike.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/utils/stream.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class TicketRepository {
public:
    virtual ~TicketRepository() = default;

    // A new open ticket of the client's company with the description as its
    // first client message; the new ticket's id. Fails, writing nothing,
    // when no client has that id. Title and description are stored as given.
    virtual QCoro::Task<qint64> createTicket(qint64 clientId, QString description, QString title) = 0;
    // Stores the message as given; an office message on an open ticket
    // moves the ticket to in progress. Fails, writing nothing, when no
    // ticket has that id.
    virtual QCoro::Task<void> sendMessage(TicketMessageSender sender, QString text, qint64 ticketId) = 0;
    // Any status on any ticket; only the status column is written.
    virtual QCoro::Task<void> updateStatus(qint64 ticketId, TicketStatus status) = 0;

    // Newest first.
    virtual Stream<QList<Ticket>> watchForClient(qint64 clientId) = 0;
    // Newest first.
    virtual Stream<QList<Ticket>> watchAll(QString companyCode) = 0;
    // The ticket, or none while no row has the id.
    virtual Stream<std::optional<Ticket>> watchTicket(qint64 ticketId) = 0;
    // Oldest first.
    virtual Stream<QList<TicketMessage>> watchMessages(qint64 ticketId) = 0;
};
