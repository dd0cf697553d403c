// Remote deletes of the file queue: recording the deletion of an object (and
// dropping its queued uploads) and the single attempt that asks the file
// store, retried by later passes like a transfer.
#include "core/cloud/supabase_storage_service.h"

#include "core/cloud/error_description.h"
#include "core/cloud/object_gone.h"
#include "core/cloud/storage_queue_log.h"
#include "platform/clock.h"

namespace {

using Status = PendingUploadStatus;
using Direction = PendingUploadDirection;
using storage_queue_detail::print;

// The file store answered that the object is not there: a deletion of it is
// done.
bool isObjectGone(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const CloudFilesException &e) {
        return ::isObjectGone(e);
    } catch (...) {
        return false;
    }
}

} // namespace

QCoro::Task<void> SupabaseStorageService::deleteRemoteFile(QString bucketId, QString remotePath)
{
    const auto self = shared_from_this();
    const PendingUploadsTable t = m_database->pendingUploads();
    const SqlExpr ofObject = t.bucketId.equals(bucketId) && t.remotePath.equals(remotePath);
    struct Recorded {
        QList<PendingUpload> uploads;
        PendingUpload deletion;
    };
    // The uploads go and the deletion is recorded in one step, before the
    // network is touched; the record is marked running, so that a pass
    // started meanwhile leaves it to this attempt.
    const auto record = [t, ofObject, bucketId, remotePath](DatabaseOps &tx) -> QCoro::Task<Recorded> {
        Recorded recorded;
        const SqlExpr uploads = ofObject && t.direction.equals(Direction::upload);
        recorded.uploads = co_await tx.select(t).where(uploads).get();
        co_await tx.deleteWhere(t, uploads);
        const SqlExpr deletions = ofObject && t.direction.equals(Direction::deletion);
        PendingUploadsCompanion running;
        running.status = Status::uploading;
        running.lastAttemptAt = std::optional(Clock::instance().now());
        co_await tx.update(running, deletions);
        const QList<PendingUpload> existing = co_await tx.select(t).where(deletions).get();
        if (!existing.isEmpty()) {
            recorded.deletion = existing.first();
            co_return recorded;
        }
        PendingUploadsCompanion row = PendingUploadsCompanion::insert(
            remotePath.section(QLatin1Char('/'), 0, 0), bucketId, remotePath, QString(), QString());
        row.direction = Direction::deletion;
        row.status = Status::uploading;
        row.lastAttemptAt = running.lastAttemptAt;
        const qint64 id = co_await tx.insert(row);
        recorded.deletion = co_await tx.select(t).where(t.id.equals(id)).getSingle();
        co_return recorded;
    };
    QCoro::Task<Recorded> recording = m_database->transaction(record);
    const Recorded recorded = co_await std::move(recording);
    for (const PendingUpload &row : recorded.uploads) {
        _deleteUploadCopy(row);
    }
    co_await _processSingleDeletion(recorded.deletion);
}

QCoro::Task<void> SupabaseStorageService::_processSingleDeletion(PendingUpload row)
{
    const auto self = shared_from_this();
    co_await _markUploading(row.id);
    std::exception_ptr failure;
    try {
        co_await m_files->deleteObject(row.bucketId, row.remotePath);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && !isObjectGone(failure)) {
        print(
            QStringLiteral("[StorageQueue] Impossibile eliminare bucket=%1 remotePath=%2 (resta in coda): %3")
                .arg(row.bucketId, row.remotePath, errorText(failure)));
        co_await _markFailed(row, failure, QStringLiteral("deletion"));
        co_return;
    }
    const PendingUploadsTable t = m_database->pendingUploads();
    co_await m_database->deleteWhere(t, t.id.equals(row.id));
    print(QStringLiteral("[StorageQueue] ✓ File remoto eliminato: bucket=%1 remotePath=%2")
              .arg(row.bucketId, row.remotePath));
}
