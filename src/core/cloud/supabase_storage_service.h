// The file queue: one persistent queue of transfers in both directions, the
// local table pending_uploads. A repository that attaches a file writes it
// locally first and then queues its upload; the pulls queue downloads of
// files the device lacks. A pass sends the rows one at a time, oldest first,
// through CloudFiles; a failed transfer is retried on later passes, at most
// 10 counted attempts (attempts that failed for want of a network are not
// counted). The service also publishes the progress of running uploads and
// deletes remote objects: a deletion is a queue row too (direction
// deletion), kept until the file store confirmed it.
//
// The queue row is written before the network is touched and removed only
// after the transfer (and, for a download, its landing) succeeded, so a crash
// leaves the row: the first pass of the next run sets rows left "uploading"
// back to "pending".
//
// Lifetime: create with std::make_shared; a running pass keeps the service
// alive. Everything runs on the UI thread; a pass runs once at a time.
#pragma once

#include "core/cloud/cloud_files.h"
#include "core/cloud/download_landing.h"
#include "core/database/app_database.h"
#include "core/utils/stream.h"

#include <QMap>
#include <QString>

#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

// One file to queue: the bucket, the company, the content type sent with an
// upload, the local file (upload: the source; download: where the bytes
// land) and the object path.
struct FileTransferRequest {
    QString bucket;
    QString companyCode;
    QString contentType;
    QString localPath;
    QString remotePath;
};

class SupabaseStorageService : public std::enable_shared_from_this<SupabaseStorageService> {
public:
    // Remote path → uploaded fraction (0 to 1) of every running upload.
    using ProgressMap = QMap<QString, double>;

    // Counted attempts after which a row is never selected again.
    static constexpr int kMaxAttempts = 10;
    // Ceiling of a downloaded document once gunzipped.
    static constexpr qint64 kMaxDocumentBytes = 512LL * 1024 * 1024;

    SupabaseStorageService(std::shared_ptr<AppDatabase> database, std::shared_ptr<CloudFiles> files,
                           QString documentsDir);

    // Records the upload (or, for a bucket, remote path and direction that
    // already has a row, points that row at the new local file and content
    // type and, unless it is waiting to run, queues it to run again with
    // fresh attempts), then starts a pass without waiting for it.
    QCoro::Task<void> enqueueUpload(FileTransferRequest request);
    // The same for a download; an existing row is left as it is.
    QCoro::Task<void> enqueueDownload(FileTransferRequest request);

    // One pass over the queue; returns at once while another pass runs. Its
    // writes to the rows that files land on go through the database's sync
    // handle, so they pass while the company is read-only. Rows queued during a pass wait for the
    // next. A database failure outside a single transfer reaches the caller.
    QCoro::Task<void> processQueue();

    // Removes the queued uploads of the object (also a running one, which
    // then deletes what it uploaded) and records the object's deletion in the
    // queue (direction deletion) before it asks the file store; the record
    // goes once the store confirmed it or answered that the object is gone.
    // A deletion that fails is logged and retried by later passes like a
    // transfer. Completes after the first attempt; fails only when the
    // database cannot be written.
    QCoro::Task<void> deleteRemoteFile(QString bucket, QString remotePath);

    // Every queue row, again after each change of the table.
    Stream<QList<PendingUpload>> watchQueue();
    // The progress map now, then each one published.
    Stream<ProgressMap> watchUploadProgress();
    ProgressMap uploadProgress() const { return m_progress->map; }

    // A pass is running.
    bool isProcessing() const { return m_queueBusy; }
    const std::shared_ptr<AppDatabase> &database() const { return m_database; }
    CloudFiles &files() { return *m_files; }
    const QString &documentsDir() const { return m_documentsDir; }

    // ---- the steps of a pass
    QCoro::Task<void> _processSingleUpload(PendingUpload row);
    QCoro::Task<void> _processSingleDownload(PendingUpload row);
    QCoro::Task<void> _processSingleDeletion(PendingUpload row);
    // Lands a downloaded body (in bodyPath) as the landing says: the file at
    // the row's local path, the path or KML text on the row it belongs to.
    QCoro::Task<void> _applyDownloadedBytes(PendingUpload row, DownloadLanding landing, QString bodyPath);
    // None removes the entry. A fraction is stored and published only when
    // its whole percent differs from the stored one.
    void _setUploadProgress(const QString &remotePath, std::optional<double> fraction);

private:
    struct ProgressHub {
        ProgressMap map;
        StreamController<ProgressMap> controller;
    };

    QCoro::Task<void> enqueue(FileTransferRequest request, PendingUploadDirection direction);
    QCoro::Task<void> runPass();
    QCoro::Task<void> _markUploading(qint64 id);
    QCoro::Task<void> _markFailed(PendingUpload row, std::exception_ptr error, QString kind);
    QCoro::Task<void> finishUpload(PendingUpload row);
    void _deleteUploadCopy(const PendingUpload &row);
    void startPassDetached();

    std::shared_ptr<AppDatabase> m_database;
    // m_database's sync handle (AppDatabase::syncWriter()), through which
    // the queue's passes write the rows their files land on.
    std::shared_ptr<AppDatabase> m_syncWriter;
    std::shared_ptr<CloudFiles> m_files;
    QString m_documentsDir;
    bool m_queueBusy = false;
    bool m_interruptedTransfersReset = false;
    std::shared_ptr<ProgressHub> m_progress = std::make_shared<ProgressHub>();
};
