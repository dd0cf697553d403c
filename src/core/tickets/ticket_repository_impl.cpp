/*
 * Keeps tickets and their messages in the local database and hands each write on to the cloud
 * sync. A write waits for the database, then starts a push it does not wait for, so the caller
 * goes on without the cloud's answer. The push gets only the row's id and goes through
 * pushStoredRow, which hands the stored row to the service. The watches are queries on the same
 * two tables and never touch the cloud.
 */
#include "core/tickets/ticket_repository_impl.h"

#include "core/cloud/cloud_sync_service.h"
#include "core/cloud/cloud_write_steps.h"
#include "core/database/app_database.h"

TicketRepositoryImpl::TicketRepositoryImpl(std::shared_ptr<AppDatabase> database,
                                           std::shared_ptr<CloudSyncService> cloudSync)
    : _database(std::move(database)), _cloudSync(std::move(cloudSync))
{
}

QCoro::Task<qint64> TicketRepositoryImpl::createTicket(qint64 clientId, QString description, QString title)
{
    // Holds the repository until the coroutine ends, since the members are used again after each
    // co_await. shared_from_this() throws when no shared_ptr owns the object.
    const auto self = shared_from_this();
    const ClientsTable clients;
    // Exactly one client: none fails here, before anything is written.
    const Client client = co_await _database->select(clients).where(clients.id.equals(clientId)).getSingle();

    // The description is stored twice, on the ticket and as the first message of its thread. The
    // company code comes from the client's row, not from the caller.
    const TicketsCompanion ticket =
        TicketsCompanion::insert(clientId, title, description, {.companyCode = client.companyCode});
    const qint64 ticketId = co_await _database->insert(ticket);
    const TicketMessagesCompanion message =
        TicketMessagesCompanion::insert(ticketId, TicketMessageSender::client, description);
    const qint64 messageId = co_await _database->insert(message);

    // The ticket's push starts first, so the cloud sees the ticket before
    // its message.
    CloudSyncService::pushWithoutWaiting(_pushToCloud(ticketId));
    CloudSyncService::pushWithoutWaiting(_pushMessageToCloud(messageId, client.companyCode));
    co_return ticketId;
}

QCoro::Task<void> TicketRepositoryImpl::sendMessage(TicketMessageSender sender, QString text, qint64 ticketId)
{
    const auto self = shared_from_this();
    // The ticket is read before the message is stored: a message to a
    // ticket that does not exist would stay here, never pushed.
    const TicketsTable tickets;
    const Ticket ticket = co_await _database->select(tickets).where(tickets.id.equals(ticketId)).getSingle();

    const TicketMessagesCompanion message = TicketMessagesCompanion::insert(ticketId, sender, text);
    const qint64 messageId = co_await _database->insert(message);
    CloudSyncService::pushWithoutWaiting(_pushMessageToCloud(messageId, ticket.companyCode));

    // Each message leads to one push of the ticket: in this branch updateStatus starts it, in the
    // other it is started directly. A client's message never changes the status, nor does an
    // office message on a ticket that is no longer open.
    if (sender == TicketMessageSender::office && ticket.status == TicketStatus::open) {
        co_await updateStatus(ticketId, TicketStatus::inProgress);
    } else {
        // The ticket row travels again after every message, with no column
        // changed: a status the office set meanwhile stays.
        CloudSyncService::pushWithoutWaiting(_pushToCloud(ticketId, QStringList()));
    }
}

QCoro::Task<void> TicketRepositoryImpl::updateStatus(qint64 ticketId, TicketStatus status)
{
    const auto self = shared_from_this();
    const TicketsTable tickets;
    // Only the status is set, so the update leaves the other columns alone and changedColumnsOf
    // gives the push the same single change.
    TicketsCompanion changes;
    changes.status = status;
    co_await _database->update(changes, tickets.id.equals(ticketId));
    CloudSyncService::pushWithoutWaiting(_pushToCloud(ticketId, changedColumnsOf(changes)));
}

Stream<QList<Ticket>> TicketRepositoryImpl::watchForClient(qint64 clientId)
{
    // Tickets of one second keep the order of their ids, which increase on
    // the device that wrote them.
    const TicketsTable t;
    auto query = _database->select(t);
    query.where(t.clientId.equals(clientId)).orderBy({t.createdAt.desc(), t.id.desc()});
    return query.watch();
}

Stream<QList<Ticket>> TicketRepositoryImpl::watchAll(QString companyCode)
{
    const TicketsTable t;
    auto query = _database->select(t);
    query.where(t.companyCode.equals(companyCode)).orderBy({t.createdAt.desc(), t.id.desc()});
    return query.watch();
}

Stream<std::optional<Ticket>> TicketRepositoryImpl::watchTicket(qint64 ticketId)
{
    const TicketsTable t;
    auto query = _database->select(t);
    query.where(t.id.equals(ticketId));
    return query.watchSingleOrNull();
}

Stream<QList<TicketMessage>> TicketRepositoryImpl::watchMessages(qint64 ticketId)
{
    const TicketMessagesTable t;
    auto query = _database->select(t);
    // Messages with an equal sentAt fall back to their ids: 7 comes before 8 here, while the
    // ticket lists, descending in both keys, put 8 before 7.
    query.where(t.ticketId.equals(ticketId)).orderBy({t.sentAt.asc(), t.id.asc()});
    return query.watch();
}

// Without `changed` the whole ticket goes out, as after createTicket; an empty list, as
// sendMessage passes, is a different value and marks no column as changed.
QCoro::Task<bool> TicketRepositoryImpl::_pushToCloud(qint64 ticketId, ChangedColumns changed)
{
    const std::shared_ptr<CloudSyncService> cloud = _cloudSync;
    return office_sync::pushStoredRow<TicketsTable>(_database, ticketId, [cloud, changed](Ticket ticket) {
        return cloud->pushTicket(std::move(ticket), changed);
    });
}

QCoro::Task<bool> TicketRepositoryImpl::_pushMessageToCloud(qint64 messageId, QString companyCode)
{
    // The lambda takes its own pointer to the service rather than `this`, because it may run after
    // the repository is gone.
    const std::shared_ptr<CloudSyncService> cloud = _cloudSync;
    return office_sync::pushStoredRow<TicketMessagesTable>(
        _database, messageId, [cloud, companyCode](TicketMessage message) {
            return cloud->pushTicketMessage(std::move(message), companyCode);
        });
}
