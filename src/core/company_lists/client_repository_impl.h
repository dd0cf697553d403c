// ClientRepository over the local database and the cloud sync. Create through
// std::make_shared: a running operation keeps the repository alive.
#pragma once

#include "core/cloud/changed_columns.h"
#include "core/company_lists/client_repository.h"
#include "core/documents/client_document_repository.h"

#include <memory>

class AppDatabase;
class CloudSyncService;

class ClientRepositoryImpl : public ClientRepository,
                             public std::enable_shared_from_this<ClientRepositoryImpl> {
public:
    // A deleted client's documents are deleted through `documents`, which
    // also removes their files; without it only their rows go.
    ClientRepositoryImpl(std::shared_ptr<AppDatabase> database, std::shared_ptr<CloudSyncService> cloudSync,
                         std::shared_ptr<ClientDocumentRepository> documents = nullptr);

    QCoro::Task<qint64> create(QString companyCode, QString name, std::optional<QString> notes,
                               CreateRequest request) override;
    QCoro::Task<void> update(UpdateRequest request) override;
    QCoro::Task<void> setLanguage(qint64 id, std::optional<QString> languageCode) override;
    QCoro::Task<void> remove(qint64 id) override;
    Stream<QList<Client>> watchAll(QString companyCode) override;

private:
    // Starts the push of the stored row without waiting: the whole row after
    // an insert, the columns an update changed after an update. The password
    // hash travels only when the write set a new password, so the cloud row
    // keeps its hash otherwise.
    void _pushToCloud(qint64 id, bool includePassword = true, ChangedColumns changed = {});

    std::shared_ptr<AppDatabase> _database;
    std::shared_ptr<CloudSyncService> _cloudSync;
    std::shared_ptr<ClientDocumentRepository> _documents;
};
