// MaterialSafetySheetRepository over the local database, the cloud sync and
// the file queue. Create through std::make_shared: a running operation keeps
// the repository alive.
#pragma once

#include "core/documents/material_safety_sheet_repository.h"

#include <memory>

class AppDatabase;
class CloudSyncService;
class SupabaseStorageService;

class MaterialSafetySheetRepositoryImpl
    : public MaterialSafetySheetRepository,
      public std::enable_shared_from_this<MaterialSafetySheetRepositoryImpl> {
public:
    MaterialSafetySheetRepositoryImpl(std::shared_ptr<AppDatabase> database,
                                      std::shared_ptr<CloudSyncService> cloudSync,
                                      std::shared_ptr<SupabaseStorageService> storage);

    QCoro::Task<qint64> upload(QByteArray bytes, QString companyCode, QString fileName, QString fileType,
                               QString title) override;
    QCoro::Task<void> remove(qint64 id) override;
    Stream<QList<CompanyMaterialSafetySheet>> watchAll(QString companyCode) override;

private:
    // The row as stored now, pushed; a row deleted meanwhile is not.
    QCoro::Task<bool> _pushToCloud(qint64 id);

    std::shared_ptr<AppDatabase> _database;
    std::shared_ptr<CloudSyncService> _cloudSync;
    std::shared_ptr<SupabaseStorageService> _storage;
};
