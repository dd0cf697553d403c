// The steps both document repositories share: storing a picked file (cached
// file, upload copy, queued upload) and removing every file of a deleted
// row. The row itself is each repository's own.
#pragma once

#include "core/documents/document_file.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>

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

} // namespace document_steps
