// Files the office attaches to one client (floor plans, contracts): the
// client reads them in its portal, and those marked visible to technicians
// are offered on the technician's intervention screen. A document is its row
// (synchronised like every row), the file as picked in a cache folder of each
// device that has it, and a compressed copy in the file store.
//
// Every write is stored here first; the row's push runs without waiting. The
// watches follow local writes and pulls alike.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/utils/stream.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

class ClientDocumentRepository {
public:
    virtual ~ClientDocumentRepository() = default;

    // Stores a new document: its cached file and upload copy, its row (the
    // type in lower case, the name as picked) and its queued upload; the new
    // id. Any failure reaches the caller; files already written stay.
    virtual QCoro::Task<qint64> upload(QByteArray bytes, qint64 clientId, QString companyCode,
                                       QString fileName, QString fileType, QString title,
                                       bool visibleToTechnician) = 0;
    // Sets the client's read mark.
    virtual QCoro::Task<void> markAsRead(qint64 id) = 0;
    virtual QCoro::Task<void> setVisibleToTechnician(qint64 id, bool visible) = 0;
    // Deletes the document here and in the cloud: the row, its queued
    // transfers, this device's cached file and upload copy, and the stored
    // object (kept in the file queue until the store confirmed it). An
    // unknown id changes nothing and sends nothing.
    virtual QCoro::Task<void> remove(qint64 id) = 0;

    // The client's documents, newest first.
    virtual Stream<QList<ClientDocument>> watchForClient(qint64 clientId) = 0;
    // How many of the client's documents the client has not opened.
    virtual Stream<int> watchUnreadCount(qint64 clientId) = 0;
    // The client's documents marked visible to technicians, newest first.
    virtual Stream<QList<ClientDocument>> watchVisibleToTechnician(qint64 clientId) = 0;
};
