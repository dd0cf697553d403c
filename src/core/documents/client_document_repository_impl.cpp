/*
 * Keeps client documents as local rows with their files and mirrors each change to the cloud. A
 * new document goes through its files, its row and the upload queue in that order, and the row
 * push starts last. Changes of a single column share one path that updates the row and pushes just
 * that column, while removal is left to the shared document steps. The watches are plain queries
 * on the local table, so they show what is stored here without asking the cloud.
 */
#include "core/documents/client_document_repository_impl.h"

#include "core/cloud/cloud_sync_service.h"
#include "core/cloud/cloud_write_steps.h"
#include "core/cloud/remote_paths.h"
#include "core/cloud/supabase_storage_service.h"
#include "core/database/app_database.h"
#include "core/documents/document_file_steps.h"
#include "core/utils/document_file_support.h"
#include "core/utils/mapped_stream.h"

ClientDocumentRepositoryImpl::ClientDocumentRepositoryImpl(std::shared_ptr<AppDatabase> database,
                                                           std::shared_ptr<CloudSyncService> cloudSync,
                                                           std::shared_ptr<SupabaseStorageService> storage)
    : _database(std::move(database)), _cloudSync(std::move(cloudSync)), _storage(std::move(storage))
{
}

QCoro::Task<qint64> ClientDocumentRepositoryImpl::upload(QByteArray bytes, qint64 clientId,
                                                         QString companyCode, QString fileName,
                                                         QString fileType, QString title,
                                                         bool visibleToTechnician)
{
    // Held in the coroutine's frame, so the members used after a suspension still exist if the
    // last outside owner lets go meanwhile.
    const auto self = shared_from_this();
    // Captures by value, because the function is called inside another coroutine that may outlive
    // this stack frame's arguments.
    std::function<QString(QString)> remotePathOf = [companyCode, clientId](const QString &name) {
        return clientDocumentRemotePath(companyCode, clientId, name);
    };
    QCoro::Task<document_steps::StoredUpload> storing = document_steps::storePickedFile(
        _storage, bytes, fileName, fileType, QString::fromLatin1(kClientDocumentsCacheFolder),
        QString::fromLatin1(kClientDocumentsScratchFolder), remotePathOf);
    const document_steps::StoredUpload stored = co_await std::move(storing);
    // Built only after the files are stored, since the object path and the lower-case type come
    // from that step.
    const ClientDocumentsCompanion row =
        ClientDocumentsCompanion::insert(companyCode, clientId, title, fileName, stored.remotePath,
                                         stored.fileType, {.visibleToTechnician = visibleToTechnician});
    // The insert yields the id that the push needs. If it throws, nothing has been queued or
    // pushed yet.
    const qint64 id = co_await _database->insert(row);
    co_await document_steps::queueUpload(_storage, bucket::clientDocuments, companyCode, stored);
    // Not awaited, so the caller gets the id without waiting for the network.
    CloudSyncService::pushWithoutWaiting(_pushToCloud(id));
    co_return id;
}

QCoro::Task<void> ClientDocumentRepositoryImpl::markAsRead(qint64 id)
{
    ClientDocumentsCompanion change;
    change.isReadByClient = true;
    // Hands on the task of _update without being a coroutine itself; _update takes its own hold on
    // the repository.
    return _update(id, change);
}

QCoro::Task<void> ClientDocumentRepositoryImpl::setVisibleToTechnician(qint64 id, bool visible)
{
    ClientDocumentsCompanion change;
    change.visibleToTechnician = visible;
    return _update(id, change);
}

QCoro::Task<void> ClientDocumentRepositoryImpl::_update(qint64 id, ClientDocumentsCompanion change)
{
    const auto self = shared_from_this();
    const ClientDocumentsTable t;
    co_await _database->update(change, t.id.equals(id));
    // The changed columns are read from the same companion that was written, so setting only
    // isReadByClient pushes that column and leaves the others of the cloud row alone.
    CloudSyncService::pushWithoutWaiting(_pushToCloud(id, changedColumnsOf(change)));
}

QCoro::Task<void> ClientDocumentRepositoryImpl::remove(qint64 id)
{
    const auto self = shared_from_this();
    co_await document_steps::removeDocumentRow<ClientDocumentsTable>(_database, _cloudSync, _storage, id);
}

Stream<QList<ClientDocument>> ClientDocumentRepositoryImpl::watchForClient(qint64 clientId)
{
    const ClientDocumentsTable t;
    auto query = _database->select(t);
    // The id breaks ties, so documents with the same upload time keep a stable order, the higher
    // id first.
    query.where(t.clientId.equals(clientId)).orderBy({t.uploadedAt.desc(), t.id.desc()});
    return query.watch();
}

Stream<int> ClientDocumentRepositoryImpl::watchUnreadCount(qint64 clientId)
{
    const ClientDocumentsTable t;
    auto query = _database->select(t);
    query.where(t.clientId.equals(clientId) && t.isReadByClient.equals(false));
    // Counts the rows of each result, so the number follows the same table changes as the lists
    // do.
    return mapStream<int, QList<ClientDocument>>(
        query.watch(), [](const QList<ClientDocument> &unread) { return static_cast<int>(unread.size()); });
}

Stream<QList<ClientDocument>> ClientDocumentRepositoryImpl::watchVisibleToTechnician(qint64 clientId)
{
    const ClientDocumentsTable t;
    auto query = _database->select(t);
    query.where(t.clientId.equals(clientId) && t.visibleToTechnician.equals(true))
        .orderBy({t.uploadedAt.desc(), t.id.desc()});
    return query.watch();
}

QCoro::Task<bool> ClientDocumentRepositoryImpl::_pushToCloud(qint64 id, ChangedColumns changed)
{
    // The row is read again at push time, so values written between the call and the push are
    // included. The lambda holds the cloud service and the columns itself and needs no pointer to
    // the repository.
    return office_sync::pushStoredRow<ClientDocumentsTable>(
        _database, id, [cloud = _cloudSync, changed = std::move(changed)](ClientDocument row) {
            return cloud->pushClientDocument(std::move(row), changed);
        });
}
