/*
 * Keeps a company's certificates, each a titled row with one image. An upload needs two writes to
 * the row: it is inserted under a new id, the image is stored and queued under names built from
 * that id, and the row is then updated with the local path. The push starts only after the second
 * write, so the cloud receives the row with its path. A removal deletes locally first and then
 * passes the deletion on to the cloud.
 */
#include "features/settings/data/company_certification_repository_impl.h"

#include "core/cloud/cloud_sync_service.h"
#include "core/cloud/local_file_paths.h"
#include "core/cloud/remote_paths.h"
#include "core/cloud/supabase_storage_service.h"
#include "core/company_settings/company_settings_providers.h"
#include "core/database/app_database.h"
#include "core/database/sync_id.h"
#include "core/diagnostics/uncaught_errors.h"
#include "features/settings/data/stored_image_upload.h"

namespace {

// Used for the local file and the remote object alike, so the two always agree on the extension.
const QString kImageExtension = QStringLiteral("jpg");
const QString kTable = QStringLiteral("company_certifications");

} // namespace

CompanyCertificationRepositoryImpl::CompanyCertificationRepositoryImpl(
    std::shared_ptr<AppDatabase> database, std::shared_ptr<CloudSyncService> cloudSync,
    std::shared_ptr<SupabaseStorageService> storage)
    : _database(std::move(database)), _cloudSync(std::move(cloudSync)), _storage(std::move(storage))
{
}

Stream<QList<CompanyCertification>> CompanyCertificationRepositoryImpl::watchAll(QString companyCode)
{
    return watchCompanyCertifications(_database, companyCode);
}

QCoro::Task<qint64> CompanyCertificationRepositoryImpl::upload(QByteArray bytes, QString companyCode,
                                                               QString title)
{
    const auto self = shared_from_this();
    // The id is drawn here rather than left to the insert, since the file names are built from it.
    const qint64 id = SyncId::next();
    // The image path starts out empty. A watcher of the list can therefore see the new certificate
    // for a moment without an image path and must cope with that.
    const CompanyCertificationsCompanion row =
        CompanyCertificationsCompanion::insert(title, QString(), {.id = id, .companyCode = companyCode});
    co_await _database->insert(row);
    const QString localPath = co_await _saveCertificationAndEnqueueUpload(std::move(bytes), id, companyCode);
    const CompanyCertificationsTable t;
    // Carries the path alone, so the title and company code from the insert stay as they are.
    CompanyCertificationsCompanion change;
    change.imagePlaceholder = localPath;
    co_await _database->update(change, t.id.equals(id));
    // The row is read again inside the push, so it must come after the update; started earlier, it
    // could send the empty path.
    CloudSyncService::pushWithoutWaiting(_pushToCloud(id));
    co_return id;
}

QCoro::Task<void> CompanyCertificationRepositoryImpl::remove(qint64 id)
{
    const auto self = shared_from_this();
    const CompanyCertificationsTable t;
    // Read first because the cloud deletion needs the company code, which is gone with the row.
    const std::optional<CompanyCertification> row =
        co_await _database->select(t).where(t.id.equals(id)).getSingleOrNull();
    co_await _database->deleteWhere(t, t.id.equals(id));
    // With no such row there is no company to delete for, so the cloud is left alone.
    if (row) {
        UncaughtErrors::runDetached(_cloudSync->deleteAndSync(_database, row->companyCode, id, kTable));
    }
}

QCoro::Task<QString>
CompanyCertificationRepositoryImpl::_saveCertificationAndEnqueueUpload(QByteArray bytes, qint64 id,
                                                                       QString companyCode)
{
    const auto self = shared_from_this();
    const QString localPath = certificationLocalPath(_storage->documentsDir(), id, kImageExtension);
    // The first arg fills %1 and the second %2: id 42 gives "cert_42.jpg". The local file has no
    // "cert_" in front, so the two names must not be swapped.
    const QString objectName = QStringLiteral("cert_%1.%2").arg(id).arg(kImageExtension);
    QCoro::Task<void> storing =
        storeImageAndQueueUpload(_storage, std::move(bytes), localPath, bucket::companyCertifications,
                                 companyCode, companyCertificationRemotePath(companyCode, objectName));
    co_await std::move(storing);
    co_return localPath;
}

QCoro::Task<bool> CompanyCertificationRepositoryImpl::_pushToCloud(qint64 id)
{
    const auto self = shared_from_this();
    const CompanyCertificationsTable t;
    // Expects exactly the row that upload has just updated; the id is the sole link between the
    // two.
    const CompanyCertification row = co_await _database->select(t).where(t.id.equals(id)).getSingle();
    co_return co_await _cloudSync->pushCompanyCertification(row);
}
