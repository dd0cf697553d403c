/*
 * Turns picked image bytes into a local file and a queued upload, each step awaited before the
 * next, so an exception in one keeps the later ones from running.
 */
#include "features/settings/data/stored_image_upload.h"

#include "core/cloud/remote_paths.h"
#include "core/database/tenant_write_guard.h"
#include "core/utils/atomic_file.h"
#include "core/utils/image_compression.h"

QCoro::Task<void> storeImageAndQueueUpload(std::shared_ptr<SupabaseStorageService> storage, QByteArray bytes,
                                           QString localPath, QString bucket, QString companyCode,
                                           QString remotePath)
{
    QByteArray jpeg = co_await compressPhotoBytes(std::move(bytes));
    if (TenantWriteGuard::readOnly()) {
        throw ReadOnlyTenantException();
    }
    // The file comes before the request that names its path, so a failed write queues nothing.
    // localPath is passed unmoved because the request still needs it.
    co_await writeFileAtomically(localPath, std::move(jpeg));
    FileTransferRequest upload{std::move(bucket), std::move(companyCode),
                               mimeTypeForExtension(QStringLiteral("jpg")), localPath, std::move(remotePath)};
    co_await storage->enqueueUpload(std::move(upload));
}
