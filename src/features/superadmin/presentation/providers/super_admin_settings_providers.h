// The operator settings' repository over the one database and the cloud
// sync (both watched, so it is built again if either is), and the stream of
// the operator settings row: none while the row is missing.
#pragma once

#include "core/cloud/cloud_sync_service_provider.h"
#include "core/database/app_database_provider.h"
#include "core/providers/providers.h"
#include "features/superadmin/data/repositories/super_admin_settings_repository_impl.h"

#include <memory>

inline const Provider<std::shared_ptr<SuperAdminSettingsRepository>> superAdminSettingsRepositoryProvider(
    [](Ref ref) -> std::shared_ptr<SuperAdminSettingsRepository> {
        return std::make_shared<SuperAdminSettingsRepositoryImpl>(ref.watch(appDatabaseProvider),
                                                                  ref.watch(cloudSyncServiceProvider));
    },
    {.name = "superAdminSettingsRepositoryProvider"});

inline const StreamProvider<std::optional<SuperAdminSetting>> superAdminSettingsProvider(
    [](Ref ref) { return ref.watch(superAdminSettingsRepositoryProvider)->watch(); },
    {.name = "superAdminSettingsProvider"});
