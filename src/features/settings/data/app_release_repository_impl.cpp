/*
 * Publishes installer files and withdraws them, with the local table as the source of the list. An
 * upload runs in a fixed order: the bytes go to a scratch file, a row is inserted, the scratch
 * file is queued for the file store, and the stored row is then pushed without waiting. A removal
 * takes the local row away first and then starts the deletion of the cloud row and of the stored
 * object. The remote path in the row ties the two halves together, because removal finds the
 * object through it.
 */
#include "features/settings/data/app_release_repository_impl.h"

#include "core/cloud/cloud_sync_service.h"
#include "core/cloud/remote_paths.h"
#include "core/cloud/supabase_storage_service.h"
#include "core/database/app_database.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/utils/atomic_file.h"
#include "core/utils/document_files.h"
#include "platform/clock.h"

#include <QDir>

QString appReleasePlatformLabel(AppReleasePlatform platform)
{
    switch (platform) {
    case AppReleasePlatform::windows:
        return QStringLiteral("Windows Desktop");
    case AppReleasePlatform::android:
        return QStringLiteral("Android");
    }
    // Reached only by a value that is none of the enumerators; such a platform gets an empty
    // label.
    return QString();
}

AppReleaseRepositoryImpl::AppReleaseRepositoryImpl(std::shared_ptr<AppDatabase> database,
                                                   std::shared_ptr<CloudSyncService> cloudSync,
                                                   std::shared_ptr<SupabaseStorageService> storage)
    : _database(std::move(database)), _cloudSync(std::move(cloudSync)), _storage(std::move(storage))
{
}

QString AppReleaseRepositoryImpl::storedName(qint64 uploadTimeMs, const QString &fileName)
{
    return documentBaseName(uploadTimeMs, fileName);
}

QString AppReleaseRepositoryImpl::contentTypeOf(const QString &fileName)
{
    // Only the last dot counts: "setup.v2.msi" gives "msi", while "setup" and "setup." both give
    // the empty extension.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return mimeTypeForExtension(dot < 0 ? QString() : fileName.mid(dot + 1));
}

Stream<QList<AppRelease>> AppReleaseRepositoryImpl::watchAll()
{
    const AppReleasesTable t;
    auto query = _database->select(t);
    // The id settles the order of releases that share an upload time, so the list does not shuffle
    // between emissions.
    query.orderBy({t.uploadedAt.desc(), t.id.desc()});
    return query.watch();
}

QCoro::Task<void> AppReleaseRepositoryImpl::upload(QByteArray bytes, QString fileName,
                                                   std::optional<QString> note, AppReleasePlatform platform,
                                                   QString versionLabel)
{
    // Holds the repository in the coroutine frame, since the members are used again after each
    // wait.
    const auto self = shared_from_this();
    // The clock is read once and the name shared, so the scratch copy and the remote object match:
    // "my app.apk" at 1700000000000 becomes "1700000000000_my_app.apk" in both places.
    const QString name = storedName(Clock::instance().nowMs(), fileName);
    const QString remotePath = appReleaseRemotePath(name);
    const QString scratchPath =
        QDir(_storage->documentsDir())
            .filePath(QLatin1String(kAppReleasesScratchFolder) + QLatin1Char('/') + name);
    // The queue sends from this path, so the file must be complete before the request is made. A
    // failed write leaves here with no row inserted.
    co_await writeFileAtomically(scratchPath, std::move(bytes));

    AppReleasesCompanion::InsertOptions options;
    options.note = note;
    // The row keeps the file name as picked; the cleaned name appears only in the remote path.
    const qint64 id = co_await _database->insert(
        AppReleasesCompanion::insert(platform, versionLabel, fileName, remotePath, options));
    FileTransferRequest request{bucket::appReleases, kPlatformCompanyCode, contentTypeOf(fileName),
                                scratchPath, remotePath};
    co_await _storage->enqueueUpload(std::move(request));

    const AppReleasesTable t;
    // The insert gives back just the id, so the full row is read for the push. It may be gone by
    // now if it was removed while the upload was being queued.
    const std::optional<AppRelease> row =
        co_await _database->select(t).where(t.id.equals(id)).getSingleOrNull();
    if (row) {
        CloudSyncService::pushWithoutWaiting(_cloudSync->pushAppRelease(*row));
    }
}

QCoro::Task<void> AppReleaseRepositoryImpl::remove(qint64 id)
{
    const auto self = shared_from_this();
    const AppReleasesTable t;
    // Read before the delete, because the remote path is needed afterwards and is stored nowhere
    // else here.
    const std::optional<AppRelease> row =
        co_await _database->select(t).where(t.id.equals(id)).getSingleOrNull();
    co_await _database->deleteWhere(t, t.id.equals(id));
    // An unknown id, or one already removed, starts no cloud work.
    if (!row) {
        co_return;
    }
    UncaughtErrors::runDetached(
        _cloudSync->deleteAndSync(_database, kPlatformCompanyCode, id, QStringLiteral("app_releases")));
    UncaughtErrors::runDetached(_storage->deleteRemoteFile(bucket::appReleases, row->remoteStoragePath));
}
