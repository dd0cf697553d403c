/*
 * Derives one transfer state from the queue, the progress map and the ready flag; a matching queue
 * row outranks the flag.
 */
#include "features/settings/domain/upload_state.h"

#include "core/cloud/supabase_storage_service.h"

UploadState UploadState::of(const QString &remotePath, const QList<PendingUpload> &queue,
                            const QMap<QString, double> &progress, bool fileReady)
{
    const PendingUpload *last = nullptr;
    // Runs to the end without a break, so a later match replaces an earlier one; download rows for
    // the same path are passed over.
    for (const PendingUpload &row : queue) {
        if (row.remotePath == remotePath && row.direction == PendingUploadDirection::upload) {
            last = &row;
        }
    }
    if (!last) {
        return {fileReady ? Kind::done : Kind::elsewhere, std::nullopt};
    }
    switch (last->status) {
    case PendingUploadStatus::failed:
        // A retryCount equal to kMaxAttempts already counts as given up.
        return {last->retryCount < SupabaseStorageService::kMaxAttempts ? Kind::retrying : Kind::gaveUp,
                std::nullopt};
    case PendingUploadStatus::pending:
        return {Kind::waiting, std::nullopt};
    case PendingUploadStatus::uploading:
        break;
    }
    // Only an uploading row gets here; a path missing from the map means no progress yet, which
    // differs from a fraction of 0.
    const auto sent = progress.constFind(remotePath);
    return {Kind::inProgress, sent == progress.constEnd() ? std::nullopt : std::optional<double>(*sent)};
}
