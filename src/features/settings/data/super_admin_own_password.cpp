/*
 * Supplies changeOwnPassword with two deferred steps, one storing the new hash and one pushing the
 * settings row, and leaves their order and the failure handling to it.
 */
#include "features/settings/data/super_admin_own_password.h"

#include "core/cloud/cloud_sync_service.h"
#include "core/cloud/cloud_sync_service_provider.h"
#include "core/providers/provider_container.h"
#include "core/utils/password_hash.h"
#include "features/settings/data/own_password_change.h"
#include "features/superadmin/domain/repositories/super_admin_settings_repository.h"

QCoro::Task<void> changeSuperAdminOwnPassword(ProviderContainer &container,
                                              std::shared_ptr<SuperAdminSettingsRepository> settings,
                                              QString newPassword)
{
    const std::shared_ptr<CloudSyncService> cloudSync = container.read(cloudSyncServiceProvider);
    // Captures its own copy of newPassword, which stays intact when the parameter is moved into
    // changeOwnPassword below.
    OwnPasswordStep local = [settings, newPassword]() -> QCoro::Task<void> {
        const QString hash = co_await PasswordHash::hashAsync(newPassword);
        co_await settings->updatePasswordHash(hash);
    };
    // Reads the row when the step runs, not when it is built, so a run after the local step pushes
    // the row with the new hash.
    OwnPasswordStep cloud = [settings, cloudSync]() -> QCoro::Task<void> {
        const SuperAdminSetting row = co_await settings->current();
        co_await cloudSync->pushSuperAdminSetting(row);
    };
    QCoro::Task<void> change =
        changeOwnPassword(container, std::move(local), std::move(newPassword), std::move(cloud));
    co_await std::move(change);
}
