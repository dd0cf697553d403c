// AppReleaseRepository over the local database, the cloud sync and the file
// queue. Create through std::make_shared: a running operation keeps the
// repository alive.
#pragma once

#include "features/settings/domain/app_release_repository.h"

#include <memory>

class AppDatabase;
class CloudSyncService;
class SupabaseStorageService;

// The folder of the application documents directory that holds the copies
// the file queue sends; the queue deletes each once it is in the cloud.
inline constexpr char kAppReleasesScratchFolder[] = "app_releases_upload_scratch";

class AppReleaseRepositoryImpl : public AppReleaseRepository,
                                 public std::enable_shared_from_this<AppReleaseRepositoryImpl> {
public:
    AppReleaseRepositoryImpl(std::shared_ptr<AppDatabase> database,
                             std::shared_ptr<CloudSyncService> cloudSync,
                             std::shared_ptr<SupabaseStorageService> storage);

    Stream<QList<AppRelease>> watchAll() override;
    QCoro::Task<void> upload(QByteArray bytes, QString fileName, std::optional<QString> note,
                             AppReleasePlatform platform, QString versionLabel) override;
    QCoro::Task<void> remove(qint64 id) override;

    // The name the file is stored under: the upload time in milliseconds,
    // "_", and the file name with every character outside A-Z, a-z, 0-9,
    // "_", "." and "-" replaced by "_".
    static QString storedName(qint64 uploadTimeMs, const QString &fileName);
    // The content type of the text after the file name's last "." (of the
    // empty extension when there is none).
    static QString contentTypeOf(const QString &fileName);

private:
    std::shared_ptr<AppDatabase> _database;
    std::shared_ptr<CloudSyncService> _cloudSync;
    std::shared_ptr<SupabaseStorageService> _storage;
};
