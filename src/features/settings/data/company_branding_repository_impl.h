// CompanyBrandingRepository over the local database, the cloud sync and the
// file queue. Create through std::make_shared: a running save keeps the
// repository alive. It keeps no state of its own.
#pragma once

#include "features/settings/domain/company_branding_repository.h"

#include <memory>

class AppDatabase;
class CloudSyncService;
class SupabaseStorageService;

class CompanyBrandingRepositoryImpl : public CompanyBrandingRepository,
                                      public std::enable_shared_from_this<CompanyBrandingRepositoryImpl> {
public:
    CompanyBrandingRepositoryImpl(std::shared_ptr<AppDatabase> database,
                                  std::shared_ptr<CloudSyncService> cloudSync,
                                  std::shared_ptr<SupabaseStorageService> storage);

    Stream<std::optional<CompanyBrandingSetting>> watch(QString companyCode) override;
    QCoro::Task<void> save(QString companyCode, BrandingTexts texts, std::optional<QByteArray> logo) override;

private:
    // The logo as a JPEG of at most 1,024 pixels (bytes that do not decode
    // as they are) at company_logo/<code>.jpg, replacing the earlier one
    // whole, and its upload queued; the local path.
    QCoro::Task<QString> _saveLogoAndEnqueueUpload(QByteArray bytes, QString companyCode);
    // The row as stored now, pushed.
    QCoro::Task<bool> _pushToCloud(qint64 id);

    std::shared_ptr<AppDatabase> _database;
    std::shared_ptr<CloudSyncService> _cloudSync;
    std::shared_ptr<SupabaseStorageService> _storage;
};
