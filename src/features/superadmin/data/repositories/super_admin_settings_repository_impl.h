// SuperAdminSettingsRepository over the local database and the cloud sync.
// Create through std::make_shared: a running operation, and the push it
// starts, keep the repository alive.
#pragma once

#include "features/superadmin/domain/repositories/super_admin_settings_repository.h"

#include <memory>

class AppDatabase;
class CloudSyncService;

class SuperAdminSettingsRepositoryImpl : public SuperAdminSettingsRepository,
                                         public std::enable_shared_from_this<SuperAdminSettingsRepositoryImpl> {
public:
    SuperAdminSettingsRepositoryImpl(std::shared_ptr<AppDatabase> database,
                                     std::shared_ptr<CloudSyncService> cloudSync);

    QCoro::Task<SuperAdminSetting> current() override;
    Stream<std::optional<SuperAdminSetting>> watch() override;
    QCoro::Task<void> updatePasswordHash(QString hash) override;

private:
    std::shared_ptr<AppDatabase> _database;
    std::shared_ptr<CloudSyncService> _cloudSync;
};
