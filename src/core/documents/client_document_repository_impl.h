// ClientDocumentRepository over the local database, the cloud sync and the
// file queue (whose documents folder holds the cache and scratch folders).
// Create through std::make_shared: a running operation keeps the repository
// alive.
#pragma once

#include "core/cloud/changed_columns.h"
#include "core/documents/client_document_repository.h"

#include <memory>

class AppDatabase;
class CloudSyncService;
class SupabaseStorageService;

class ClientDocumentRepositoryImpl : public ClientDocumentRepository,
                                     public std::enable_shared_from_this<ClientDocumentRepositoryImpl> {
public:
    ClientDocumentRepositoryImpl(std::shared_ptr<AppDatabase> database,
                                 std::shared_ptr<CloudSyncService> cloudSync,
                                 std::shared_ptr<SupabaseStorageService> storage);

    QCoro::Task<qint64> upload(QByteArray bytes, qint64 clientId, QString companyCode, QString fileName,
                               QString fileType, QString title, bool visibleToTechnician) override;
    QCoro::Task<void> markAsRead(qint64 id) override;
    QCoro::Task<void> setVisibleToTechnician(qint64 id, bool visible) override;
    QCoro::Task<void> remove(qint64 id) override;

    Stream<QList<ClientDocument>> watchForClient(qint64 clientId) override;
    Stream<int> watchUnreadCount(qint64 clientId) override;
    Stream<QList<ClientDocument>> watchVisibleToTechnician(qint64 clientId) override;

private:
    // One column of the row, then the push of that column without waiting.
    QCoro::Task<void> _update(qint64 id, ClientDocumentsCompanion change);
    // The row as stored now, pushed whole or with only the changed columns;
    // a row deleted meanwhile is not.
    QCoro::Task<bool> _pushToCloud(qint64 id, ChangedColumns changed = {});

    std::shared_ptr<AppDatabase> _database;
    std::shared_ptr<CloudSyncService> _cloudSync;
    std::shared_ptr<SupabaseStorageService> _storage;
};
