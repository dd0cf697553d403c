// The file queue: enqueue, the passes and the single uploads and downloads
// with their failures. Where a downloaded body lands is in
// supabase_storage_landing.cpp, remote deletes in supabase_storage_deletes.cpp
// and the progress stream in supabase_storage_progress.cpp.
#include "core/cloud/supabase_storage_service.h"

#include "core/cloud/error_description.h"
#include "core/cloud/remote_paths.h"
#include "core/cloud/storage_queue_log.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/utils/safe_file_names.h"
#include "core/utils/scope_guard.h"
#include "platform/clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {

using Status = PendingUploadStatus;
using Direction = PendingUploadDirection;
using storage_queue_detail::print;
using Kind = DownloadLanding::Kind;

// Rethrows the error to get at its type. Only a CloudFilesException can report being offline;
// anything else counts as an ordinary failure. _markFailed uses the answer to decide whether the
// attempt is counted. The pointer must not be null, as std::rethrow_exception requires.
bool isOffline(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const CloudFilesException &e) {
        return e.isOffline();
    } catch (...) {
        return false;
    }
}

// Fixed text that _markFailed appends to each failure it logs, whatever the cause was.
QString operatorHints()
{
    return QStringLiteral(
        "\n    → forbidden: il server nega il file a questo ruolo o a questa ditta; verificare le policy di "
        "storage del backend."
        "\n    → quota / server: spazio di archiviazione esaurito, oppure mancano le credenziali dello "
        "storage "
        "della funzione o la funzione non è distribuita."
        "\n    → transfer: lo storage ha rifiutato il trasferimento (URL firmato scaduto o regola "
        "cross-origin "
        "sul web)."
        "\n    → offline o altro: quasi sempre rete assente o firewall, come per gli upsert delle righe.");
}

// Reserves a uniquely named empty file in the folder, creating the folder if needed, and returns
// its path. The caller has to remove the file.
QString scratchPathIn(const QString &folder)
{
    if (!QDir().mkpath(folder)) {
        throw LocalFileError(QStringLiteral("cannot create folder %1").arg(folder).toStdString());
    }
    QTemporaryFile scratch(folder + QStringLiteral("/.download-XXXXXX"));
    // Otherwise the file would be deleted when scratch goes out of scope at the return, and the
    // name would no longer be reserved.
    scratch.setAutoRemove(false);
    if (!scratch.open()) {
        throw LocalFileError(QStringLiteral("cannot create a file in %1").arg(folder).toStdString());
    }
    return scratch.fileName();
}

// Writes or refreshes the queue row of a transfer; true when it inserted one.
QCoro::Task<bool> recordTransfer(DatabaseOps &tx, PendingUploadsTable t, FileTransferRequest request,
                                 Direction direction)
{
    // Bucket, remote path and direction together identify a transfer, so an upload and a download
    // of one object can be queued side by side. The lookup and the write share the caller's
    // transaction, which keeps two requests from both finding nothing and inserting twice.
    const QList<PendingUpload> existing =
        co_await tx.select(t)
            .where(t.bucketId.equals(request.bucket) && t.remotePath.equals(request.remotePath) &&
                   t.direction.equals(direction))
            .get();
    if (existing.isEmpty()) {
        PendingUploadsCompanion row = PendingUploadsCompanion::insert(
            request.companyCode, request.bucket, request.remotePath, request.localPath, request.contentType);
        row.direction = direction;
        co_await tx.insert(row);
        co_return true;
    }
    // A download that is already queued is left as it is, with its local path and its attempts.
    if (direction == Direction::upload) {
        for (const PendingUpload &row : existing) {
            // The file was replaced: the new one must reach the cloud, also
            // when the old one is being sent or ran out of attempts.
            PendingUploadsCompanion change;
            change.localFilePath = request.localPath;
            change.contentType = request.contentType;
            // A failed row with retryCount 3 becomes pending with 0 and is due again. A row being
            // sent also turns pending, which is how finishUpload and _markFailed learn that the
            // file was replaced under them.
            if (row.status != Status::pending) {
                change.status = Status::pending;
                change.retryCount = 0;
                change.lastError = std::nullopt;
            }
            co_await tx.update(change, t.id.equals(row.id));
        }
    }
    co_return false;
}

} // namespace

// The writer is taken from the member m_database, not from the parameter, which has been moved
// from by then. Members are initialised in the order of their declaration, so m_database must stay
// declared before m_syncWriter. A null database gives a null writer.
SupabaseStorageService::SupabaseStorageService(std::shared_ptr<AppDatabase> database,
                                               std::shared_ptr<CloudFiles> files, QString documentsDir)
    : m_database(std::move(database)), m_syncWriter(m_database ? m_database->syncWriter() : nullptr),
      m_files(std::move(files)), m_documentsDir(std::move(documentsDir))
{
}

QCoro::Task<void> SupabaseStorageService::enqueueUpload(FileTransferRequest request)
{
    return enqueue(std::move(request), Direction::upload);
}

QCoro::Task<void> SupabaseStorageService::enqueueDownload(FileTransferRequest request)
{
    return enqueue(std::move(request), Direction::download);
}

// Records the request in one transaction and then starts a pass without waiting for it: the
// returned task ends when the row is stored, not when the file is transferred.
QCoro::Task<void> SupabaseStorageService::enqueue(FileTransferRequest request,
                                                  PendingUploadDirection direction)
{
    // Keeps the service alive while the coroutine is suspended. It requires that the service is
    // owned by a std::shared_ptr; otherwise shared_from_this throws.
    const auto self = shared_from_this();
    const PendingUploadsTable table = m_database->pendingUploads();
    // Capturing by reference holds because request, table and direction live in this coroutine's
    // frame, which outlasts the awaited transaction.
    const auto record = [&](DatabaseOps &tx) { return recordTransfer(tx, table, request, direction); };
    const bool inserted = co_await m_database->transaction(record);
    const QString kind =
        direction == Direction::upload ? QStringLiteral("upload") : QStringLiteral("download");
    if (inserted) {
        print(QStringLiteral("[StorageQueue] + Accodato %1: bucket=%2 remotePath=%3")
                  .arg(kind, request.bucket, request.remotePath));
    } else if (direction == Direction::upload) {
        print(QStringLiteral(
                  "[StorageQueue] + Accodato di nuovo upload (file sostituito): bucket=%1 remotePath=%2")
                  .arg(request.bucket, request.remotePath));
    }
    // Also started when no row was inserted, since a replaced file or an earlier failure may be
    // due.
    startPassDetached();
}

void SupabaseStorageService::startPassDetached()
{
    UncaughtErrors::runDetached(processQueue());
}

QCoro::Task<void> SupabaseStorageService::processQueue()
{
    const auto self = shared_from_this();
    // One pass at a time. Nothing suspends between this test and the setting of the flag, so two
    // passes started on the same thread cannot both get through. A row queued after the running
    // pass has read its list waits for a later pass.
    if (m_queueBusy) {
        co_return;
    }
    m_queueBusy = true;
    // Clears the flag when the pass throws as well; otherwise no later pass would run.
    const ScopeGuard notBusy([this] { m_queueBusy = false; });
    co_await runPass();
}

QCoro::Task<void> SupabaseStorageService::runPass()
{
    const auto self = shared_from_this();
    const PendingUploadsTable t = m_database->pendingUploads();
    // Done by the first pass of this service only. A transfer cut off by the end of the program
    // leaves its row at uploading, a status the selection below does not pick, so without the
    // reset it would never be tried again. Its retryCount is not changed.
    if (!m_interruptedTransfersReset) {
        m_interruptedTransfersReset = true;
        PendingUploadsCompanion reset;
        reset.status = Status::pending;
        const int count = co_await m_database->update(reset, t.status.equals(Status::uploading));
        if (count > 0) {
            print(QStringLiteral("[StorageQueue] ↺ %1 trasferimenti interrotti rimessi in coda.").arg(count));
        }
    }
    const QList<Status> waiting = {Status::pending, Status::failed};
    // A failed row is retried until its retryCount reaches kMaxAttempts; after that it stays in
    // the table but is no longer picked. Offline failures do not raise the count, so they do not
    // use up a row.
    const SqlExpr due = t.status.isIn(waiting) && t.retryCount.isSmallerThan(kMaxAttempts);
    // The id settles the order of rows created at the same time.
    const QList<OrderingTerm> oldestFirst = {t.createdAt.asc(), t.id.asc()};
    const QList<PendingUpload> rows = co_await m_database->select(t).where(due).orderBy(oldestFirst).get();
    if (rows.isEmpty()) {
        co_return;
    }
    print(QStringLiteral("[StorageQueue] ← Elaborazione coda: %1 file in attesa.").arg(rows.size()));
    // The rows are copies read at the start of the pass and are handled one at a time. Each
    // handler catches the error of its own transfer and records it, so a file that cannot be sent
    // does not hold up those behind it.
    for (const PendingUpload &row : rows) {
        switch (row.direction) {
        case Direction::upload:
            co_await _processSingleUpload(row);
            break;
        case Direction::download:
            co_await _processSingleDownload(row);
            break;
        case Direction::deletion:
            co_await _processSingleDeletion(row);
            break;
        }
    }
}

// Marks the row as running and stamps the attempt. The status doubles as a signal: while it is
// still uploading, nobody has queued the file again since this attempt began.
QCoro::Task<void> SupabaseStorageService::_markUploading(qint64 id)
{
    const auto self = shared_from_this();
    PendingUploadsCompanion change;
    change.status = Status::uploading;
    change.lastAttemptAt = std::optional(Clock::instance().now());
    const PendingUploadsTable t = m_database->pendingUploads();
    co_await m_database->update(change, t.id.equals(id));
}

// Sends one file and then lets finishUpload settle its row. An error from either step ends in
// _markFailed.
QCoro::Task<void> SupabaseStorageService::_processSingleUpload(PendingUpload row)
{
    const auto self = shared_from_this();
    co_await _markUploading(row.id);
    _setUploadProgress(row.remotePath, 0.0);
    // Removes the progress entry however the coroutine ends. The path is copied into the guard, so
    // the guard does not depend on the row parameter.
    const ScopeGuard clearProgress(
        [this, remotePath = row.remotePath] { _setUploadProgress(remotePath, std::nullopt); });

    // co_await is not allowed inside a catch handler, so the error is kept here and dealt with
    // after the try block. The other handlers do the same.
    std::exception_ptr failure;
    try {
        const QString path = row.localFilePath;
        // Tested before the network is touched; a folder at that path counts as missing too.
        if (!QFileInfo(path).isFile()) {
            throw LocalFileError(QStringLiteral("local file missing: %1").arg(path).toStdString());
        }
        CloudFiles::Upload upload;
        upload.bucket = row.bucketId;
        upload.path = row.remotePath;
        upload.contentType = row.contentType;
        upload.size = QFileInfo(path).size();
        // Passes a way to open the file instead of an open file: each call returns a fresh handle
        // that starts at the beginning.
        upload.openRead = [path] {
            auto file = std::make_unique<QFile>(path);
            if (!file->open(QIODevice::ReadOnly)) {
                throw LocalFileError(
                    QStringLiteral("cannot read %1: %2").arg(path, file->errorString()).toStdString());
            }
            return std::unique_ptr<QIODevice>(std::move(file));
        };
        // The callback holds the service weakly, so it does not prolong its life, and a report
        // that arrives after its end is ignored.
        std::weak_ptr<SupabaseStorageService> weak = self;
        upload.onProgress = [weak, remotePath = row.remotePath](qint64 sent, qint64 total) {
            if (auto service = weak.lock()) {
                // 512 of 2048 bytes give 0.25. An empty file has a total of 0 and reports 1.0,
                // which avoids dividing by zero.
                service->_setUploadProgress(remotePath, total > 0 ? double(sent) / double(total) : 1.0);
            }
        };
        co_await m_files->upload(std::move(upload));
        // Inside the try block, so a database error after a successful transfer is recorded as a
        // failure too.
        co_await finishUpload(row);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await _markFailed(row, failure, QStringLiteral("upload"));
    }
}

// Settles the queue row after the object has arrived, in one of three ways: the row is gone and
// the object is deleted again, the file was replaced and the row stays queued, or the row is
// removed as done.
QCoro::Task<void> SupabaseStorageService::finishUpload(PendingUpload row)
{
    const auto self = shared_from_this();
    const PendingUploadsTable t = m_database->pendingUploads();
    // Read again because row is a copy from the start of the pass, and deleteRemoteFile or enqueue
    // may have changed the table during the transfer.
    const std::optional<PendingUpload> current =
        co_await m_database->select(t).where(t.id.equals(row.id)).getSingleOrNull();
    // deleteRemoteFile removes the upload rows of an object it deletes. If its request reached the
    // store before this transfer ended, the upload would have brought the object back, so it is
    // deleted here once more.
    if (!current) {
        print(
            QStringLiteral("[StorageQueue] File eliminato durante l'invio: lo tolgo dal Cloud. remotePath=%1")
                .arg(row.remotePath));
        std::exception_ptr failure;
        try {
            co_await m_files->deleteObject(row.bucketId, row.remotePath);
        } catch (...) {
            failure = std::current_exception();
        }
        // Only logged: the upload row no longer exists, so there is nothing to mark failed.
        if (failure) {
            print(QStringLiteral(
                      "[StorageQueue] Impossibile eliminare bucket=%1 remotePath=%2 (probabilmente già "
                      "assente o offline): %3")
                      .arg(row.bucketId, row.remotePath, errorText(failure)));
        }
        _deleteUploadCopy(row);
        co_return;
    }
    // Returning here also leaves a release without its ready time until the newer file has been
    // sent.
    if (current->status != Status::uploading) {
        // Queued again while it was sent: the newer file goes on the next pass.
        print(QStringLiteral(
                  "[StorageQueue] ✓ Upload riuscito: bucket=%1 remotePath=%2 (file sostituito durante "
                  "l'invio: resta in coda)")
                  .arg(row.bucketId, row.remotePath));
        co_return;
    }
    co_await m_database->deleteWhere(t, t.id.equals(row.id));
    print(QStringLiteral("[StorageQueue] ✓ Upload riuscito: bucket=%1 remotePath=%2")
              .arg(row.bucketId, row.remotePath));
    // A release is marked ready only now that its installer is in the store. Its row is found by
    // the remote path, the one link the queue row has to it.
    if (row.bucketId == bucket::appReleases) {
        const AppReleasesTable releases = m_syncWriter->appReleases();
        AppReleasesCompanion ready;
        ready.fileReadyAt = std::optional(Clock::instance().now());
        co_await m_syncWriter->update(ready, releases.remoteStoragePath.equals(row.remotePath));
    }
    _deleteUploadCopy(row);
}

// Fetches one file and hands it to _applyDownloadedBytes. The kind of landing decides where the
// transfer writes: a temporary file, a scratch file beside the target, or the target itself.
QCoro::Task<void> SupabaseStorageService::_processSingleDownload(PendingUpload row)
{
    const auto self = shared_from_this();
    co_await _markUploading(row.id);
    std::exception_ptr failure;
    try {
        const DownloadLanding landing = downloadLandingOf(row.bucketId, row.remotePath);
        // Nothing is fetched, yet control goes on to the removal of the row below: the path would
        // be no more usable on a retry.
        if (landing.kind == Kind::Unusable) {
            print(QStringLiteral("[StorageQueue]   Percorso non riconosciuto, download scartato: bucket=%1 "
                                 "remotePath=%2")
                      .arg(row.bucketId, row.remotePath));
        } else if (landing.kind == Kind::CampaignKml) {
            // The track ends up in a database column, so the body needs only a temporary file,
            // which QTemporaryFile deletes at the end of this block, after the landing has read
            // it.
            QTemporaryFile scratch;
            if (!scratch.open()) {
                throw LocalFileError("cannot create a temporary file for a download");
            }
            // Closed so that the download can open the file by name, which an open handle can
            // prevent on Windows. The name stays valid after closing.
            scratch.close();
            co_await m_files->downloadToFile(row.bucketId, row.remotePath, scratch.fileName());
            co_await _applyDownloadedBytes(row, landing, scratch.fileName());
        } else {
            // Must come before anything is written, because the row's local path is the write
            // target from here on. Campaigns skip the test, as they do not write to that path.
            if (!isPathInsideFolder(row.localFilePath, m_documentsDir)) {
                throw LocalFileError(QStringLiteral("download target outside the documents folder: %1")
                                         .arg(row.localFilePath)
                                         .toStdString());
            }
            if (landing.gunzip) {
                const QString scratch = scratchPathIn(QFileInfo(row.localFilePath).absolutePath());
                // Runs after a failed transfer or landing too, so no compressed leftovers pile up
                // beside the documents.
                const ScopeGuard removeScratch([scratch] { QFile::remove(scratch); });
                co_await m_files->downloadToFile(row.bucketId, row.remotePath, scratch);
                co_await _applyDownloadedBytes(row, landing, scratch);
            } else {
                co_await m_files->downloadToFile(row.bucketId, row.remotePath, row.localFilePath);
                co_await _applyDownloadedBytes(row, landing, row.localFilePath);
            }
        }
        // Reached only when the transfer and the landing have both succeeded; an error in either
        // leaves the row in place for a retry.
        const PendingUploadsTable t = m_database->pendingUploads();
        co_await m_database->deleteWhere(t, t.id.equals(row.id));
        print(QStringLiteral("[StorageQueue] ✓ Download riuscito: bucket=%1 remotePath=%2")
                  .arg(row.bucketId, row.remotePath));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await _markFailed(row, failure, QStringLiteral("download"));
    }
}

QCoro::Task<void> SupabaseStorageService::_markFailed(PendingUpload row, std::exception_ptr error,
                                                      QString kind)
{
    const auto self = shared_from_this();
    const bool offline = isOffline(error);
    // With a retryCount of 2, an ordinary failure stores 3 and an offline one stores 2 again, so a
    // long time without network does not use up the attempts.
    const qint64 attempts = offline ? row.retryCount : row.retryCount + 1;
    const QString title = kind == QLatin1String("upload")     ? QStringLiteral("Upload")
                          : kind == QLatin1String("deletion") ? QStringLiteral("Eliminazione")
                                                              : QStringLiteral("Download");
    const QString attempt = offline ? QStringLiteral("senza rete, tentativo non conteggiato: %1/%2")
                                    : QStringLiteral("tentativo %1/%2");
    const QString failed =
        kind == QLatin1String("deletion") ? QStringLiteral("fallita") : QStringLiteral("fallito");
    print(QStringLiteral("[StorageQueue] ✗ %1 %2 (%3): bucket=%4 remotePath=%5")
              .arg(title, failed, attempt.arg(attempts).arg(kMaxAttempts), row.bucketId, row.remotePath) +
          QStringLiteral("\n    tipo eccezione: ") + errorTypeName(error) +
          QStringLiteral("\n    dettaglio: ") + errorText(error) + operatorHints());
    print(QStringLiteral("[StorageQueue] stack trace %1 id=%2\n").arg(kind).arg(row.id) +
          UncaughtErrors::currentStackTrace());

    // A row queued again meanwhile (a replaced file) keeps its fresh state.
    const PendingUploadsTable t = m_database->pendingUploads();
    PendingUploadsCompanion change;
    change.retryCount = attempts;
    change.status = Status::failed;
    change.lastError = std::optional(errorText(error));
    // The status is tested within the update itself, so nothing can change between test and write.
    // A row that was deleted or set back to pending matches nothing and is left alone.
    co_await m_database->update(change, t.id.equals(row.id) && t.status.equals(Status::uploading));
}

// Removes the local file of a release upload only; in other buckets the local file stays. A file
// that is already missing is no error, as the result of the removal is ignored.
void SupabaseStorageService::_deleteUploadCopy(const PendingUpload &row)
{
    if (row.bucketId == bucket::appReleases) {
        QFile::remove(row.localFilePath);
    }
}

// Emits the whole table, including rows that have run out of attempts, in the order in which a
// pass works through them.
Stream<QList<PendingUpload>> SupabaseStorageService::watchQueue()
{
    const PendingUploadsTable t = m_database->pendingUploads();
    return m_database->select(t).orderBy({t.createdAt.asc(), t.id.asc()}).watch();
}
