// CompanyLicenseRepository over the local database and the cloud sync.
// Create through std::make_shared: a running operation, and the push it
// starts, keep the repository alive.
#pragma once

#include "features/superadmin/domain/repositories/company_license_repository.h"

#include <memory>

class AppDatabase;
class CloudSyncService;

class CompanyLicenseRepositoryImpl : public CompanyLicenseRepository,
                                     public std::enable_shared_from_this<CompanyLicenseRepositoryImpl> {
public:
    CompanyLicenseRepositoryImpl(std::shared_ptr<AppDatabase> database,
                                 std::shared_ptr<CloudSyncService> cloudSync);

    Stream<QList<CompanyLicense>> watchAll() override;
    Stream<std::optional<CompanyLicense>> watchByCompanyCode(QString companyCode) override;
    QCoro::Task<void> create(QString companyCode, QString companyName, std::optional<QString> adminEmail,
                             std::optional<QString> adminPassword) override;
    QCoro::Task<void> updateDetails(qint64 id, QString companyName,
                                    std::optional<QString> adminEmail) override;
    QCoro::Task<void> updateAdminPassword(QString companyCode, QString newPassword) override;
    QCoro::Task<void> remove(qint64 id) override;

private:
    // Pushes the row as it is stored now, with or without its password
    // hash. The row must exist: one deleted meanwhile fails the step.
    QCoro::Task<bool> _pushToCloud(qint64 id, bool includePassword = true);
    // The push with the password, then the operator's companies sync.
    QCoro::Task<void> _pushAndResyncCloud(qint64 id);

    std::shared_ptr<AppDatabase> _database;
    std::shared_ptr<CloudSyncService> _cloudSync;
};
