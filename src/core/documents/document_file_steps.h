// The steps both document repositories share: storing a picked file (cached
// file, upload copy, queued upload), and deleting a row here and in the cloud
// with every file of it. The row's other writes are each repository's own.
#pragma once

#include "core/cloud/cloud_write_steps.h"
#include "core/documents/document_file.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AppDatabase;
class SupabaseStorageService;

namespace document_steps {

// What the row of a new upload needs.
struct StoredUpload {
    QString fileType;
    QString remotePath;
    QString contentType;
    QString localPath;
};

// Lower-cases the type, names the files after the upload time and the
// sanitised file name, and writes the cached file and the upload copy under
// the storage's documents folder. remotePathOf maps the upload name to the
// object path.
QCoro::Task<StoredUpload> storePickedFile(std::shared_ptr<SupabaseStorageService> storage, QByteArray bytes,
                                          QString fileName, QString fileType, QString cacheFolder,
                                          QString scratchFolder,
                                          std::function<QString(QString)> remotePathOf);

// Queues the upload of a stored file.
QCoro::Task<void> queueUpload(std::shared_ptr<SupabaseStorageService> storage, QString bucket,
                              QString companyCode, StoredUpload stored);

// The files of a row deleted here: its queued downloads, this device's cached
// file and upload copy, then the stored object through the file queue (which
// also drops its queued upload). An object path outside the row's own folder
// is neither deleted nor named locally beyond the sanitised names.
QCoro::Task<void> removeDocumentFiles(std::shared_ptr<AppDatabase> database,
                                      std::shared_ptr<SupabaseStorageService> storage, DocumentFile file);

// Deletes the row with that id here, starts its cloud deletion, then removes
// its files (removeDocumentFiles). An unknown id deletes nothing anywhere.
template <typename Table>
QCoro::Task<void> removeDocumentRow(std::shared_ptr<AppDatabase> database,
                                    std::shared_ptr<CloudSyncService> cloud,
                                    std::shared_ptr<SupabaseStorageService> storage, qint64 id)
{
    const std::optional<typename Table::Row> row =
        co_await office_sync::deleteRowEverywhere<Table>(database, cloud, id);
    if (row) {
        co_await removeDocumentFiles(database, storage, documentFileOf(*row));
    }
}

} // namespace document_steps
