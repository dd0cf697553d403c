// CompanyPayrollSettingsRepository over the local database and the cloud
// sync. Create through std::make_shared: a running operation keeps the
// repository alive.
#pragma once

#include "features/settings/domain/repositories/company_payroll_settings_repository.h"

#include <memory>

class AppDatabase;
class CloudSyncService;

class CompanyPayrollSettingsRepositoryImpl
    : public CompanyPayrollSettingsRepository,
      public std::enable_shared_from_this<CompanyPayrollSettingsRepositoryImpl> {
public:
    // Without a cloud sync service the row is stored here only.
    CompanyPayrollSettingsRepositoryImpl(std::shared_ptr<AppDatabase> database,
                                         std::shared_ptr<CloudSyncService> cloudSync);

    Stream<std::optional<CompanyPayrollSetting>> watch(QString companyCode) override;
    QCoro::Task<void> save(QString companyCode, PremiumRates percents) override;

private:
    void _pushToCloud(qint64 id);

    std::shared_ptr<AppDatabase> _database;
    std::shared_ptr<CloudSyncService> _cloudSync;
};
