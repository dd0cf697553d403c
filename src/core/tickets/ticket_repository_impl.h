// TicketRepository over the local database and the cloud sync. Create
// through std::make_shared: a running operation keeps the repository alive.
#pragma once

#include "core/cloud/changed_columns.h"
#include "core/tickets/ticket_repository.h"

#include <memory>

class AppDatabase;
class CloudSyncService;

class TicketRepositoryImpl : public TicketRepository,
                             public std::enable_shared_from_this<TicketRepositoryImpl> {
public:
    TicketRepositoryImpl(std::shared_ptr<AppDatabase> database, std::shared_ptr<CloudSyncService> cloudSync);

    QCoro::Task<qint64> createTicket(qint64 clientId, QString description, QString title) override;
    QCoro::Task<void> sendMessage(TicketMessageSender sender, QString text, qint64 ticketId) override;
    QCoro::Task<void> updateStatus(qint64 ticketId, TicketStatus status) override;

    Stream<QList<Ticket>> watchForClient(qint64 clientId) override;
    Stream<QList<Ticket>> watchAll(QString companyCode) override;
    Stream<std::optional<Ticket>> watchTicket(qint64 ticketId) override;
    Stream<QList<TicketMessage>> watchMessages(qint64 ticketId) override;

private:
    // The ticket as stored now, pushed whole or with only the changed
    // columns; a ticket deleted meanwhile is not.
    QCoro::Task<bool> _pushToCloud(qint64 ticketId, ChangedColumns changed = {});
    // The message as stored now, pushed with its ticket's company code (the
    // message has no company column here).
    QCoro::Task<bool> _pushMessageToCloud(qint64 messageId, QString companyCode);

    std::shared_ptr<AppDatabase> _database;
    std::shared_ptr<CloudSyncService> _cloudSync;
};
