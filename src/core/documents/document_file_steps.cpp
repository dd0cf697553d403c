/*
 * Stores, queues and removes the files behind a document row. Storing yields the paths and content
 * type that queueing then turns into a transfer request. Removal works from a DocumentFile: it
 * clears queued downloads, then the local files, and asks for the deletion of the stored object
 * only when its path lies in the row's folder.
 */
#include "core/documents/document_file_steps.h"

#include "core/cloud/supabase_storage_service.h"
#include "core/database/app_database.h"
#include "core/utils/document_file_support.h"
#include "platform/clock.h"

#include <QDebug>
#include <QFile>

namespace document_steps {

QCoro::Task<StoredUpload> storePickedFile(std::shared_ptr<SupabaseStorageService> storage, QByteArray bytes,
                                          QString fileName, QString fileType, QString cacheFolder,
                                          QString scratchFolder, std::function<QString(QString)> remotePathOf)
{
    const QString type = fileType.toLower();
    // The current time in milliseconds is part of the base name, so picking the same file again
    // later gives other names.
    const QString baseName = documentBaseName(Clock::instance().nowMs(), fileName);
    QCoro::Task<PreparedDocumentUpload> preparing = prepareDocumentUpload(
        storage->documentsDir(), cacheFolder, type, bytes, std::move(remotePathOf), baseName, scratchFolder);
    const PreparedDocumentUpload prepared = co_await std::move(preparing);
    // The lower-case type is returned too, so the row carries the same type that the cached file
    // was stored with.
    co_return StoredUpload{type, prepared.remotePath, prepared.contentType, prepared.localPath};
}

QCoro::Task<void> queueUpload(std::shared_ptr<SupabaseStorageService> storage, QString bucket,
                              QString companyCode, StoredUpload stored)
{
    FileTransferRequest request{std::move(bucket), std::move(companyCode), stored.contentType,
                                stored.localPath, stored.remotePath};
    co_await storage->enqueueUpload(std::move(request));
}

QCoro::Task<void> removeDocumentFiles(std::shared_ptr<AppDatabase> database,
                                      std::shared_ptr<SupabaseStorageService> storage, DocumentFile file)
{
    const PendingUploadsTable queue;
    // Goes before the file deletions, so that no download still queued brings the cached file
    // back. Only downloads match here; the queued upload is dropped by the remote deletion below.
    co_await database->deleteWhere(queue, queue.bucketId.equals(file.bucket) &&
                                              queue.remotePath.equals(file.remotePath) &&
                                              queue.direction.equals(PendingUploadDirection::download));
    const QString documentsDir = storage->documentsDir();
    // A file this device never had is no error: remove just returns false, and the result is not
    // used.
    QFile::remove(documentLocalCachePath(documentsDir, file.cacheFolder, file.fileType, file.remotePath));
    QFile::remove(documentUploadCopyPath(documentsDir, file.scratchFolder, file.remotePath));
    // The path comes from the row, which may have arrived from the backend. Without this check a
    // row could name another client's object and have it deleted.
    if (!isRemotePathInFolder(file.remotePath, file.folder)) {
        qDebug().noquote() << QStringLiteral(
                                  "[StorageQueue] Percorso fuori dalla cartella %1, file remoto non "
                                  "eliminato: bucket=%2 remotePath=%3")
                                  .arg(file.folder, file.bucket, file.remotePath);
        co_return;
    }
    co_await storage->deleteRemoteFile(file.bucket, file.remotePath);
}

} // namespace document_steps
