// CompanyCertificationRepository over the local database, the cloud sync and
// the file queue. Create through std::make_shared: a running operation keeps
// the repository alive. It keeps no state of its own.
#pragma once

#include "features/settings/domain/company_certification_repository.h"

#include <memory>

class AppDatabase;
class CloudSyncService;
class SupabaseStorageService;

class CompanyCertificationRepositoryImpl
    : public CompanyCertificationRepository,
      public std::enable_shared_from_this<CompanyCertificationRepositoryImpl> {
public:
    CompanyCertificationRepositoryImpl(std::shared_ptr<AppDatabase> database,
                                       std::shared_ptr<CloudSyncService> cloudSync,
                                       std::shared_ptr<SupabaseStorageService> storage);

    Stream<QList<CompanyCertification>> watchAll(QString companyCode) override;
    QCoro::Task<qint64> upload(QByteArray bytes, QString companyCode, QString title) override;
    QCoro::Task<void> remove(qint64 id) override;

private:
    // The image as a JPEG of at most 1,024 pixels (bytes that do not decode
    // as they are) at company_certifications/<id>.jpg and its upload as
    // cert_<id>.jpg queued; the local path.
    QCoro::Task<QString> _saveCertificationAndEnqueueUpload(QByteArray bytes, qint64 id, QString companyCode);
    // The row as stored now, pushed.
    QCoro::Task<bool> _pushToCloud(qint64 id);

    std::shared_ptr<AppDatabase> _database;
    std::shared_ptr<CloudSyncService> _cloudSync;
    std::shared_ptr<SupabaseStorageService> _storage;
};
