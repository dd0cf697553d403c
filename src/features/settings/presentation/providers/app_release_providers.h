// The installer releases' repository, built once from the shared services,
// and the stream of every release, the newest first. Releases belong to no
// company, so neither follows the session.
#pragma once

#include "core/cloud/cloud_sync_service_provider.h"
#include "core/cloud/supabase_storage_service_provider.h"
#include "core/database/app_database_provider.h"
#include "core/providers/providers.h"
#include "features/settings/data/app_release_repository_impl.h"

#include <memory>

inline const Provider<std::shared_ptr<AppReleaseRepository>> appReleaseRepositoryProvider(
    [](Ref ref) -> std::shared_ptr<AppReleaseRepository> {
        return std::make_shared<AppReleaseRepositoryImpl>(ref.watch(appDatabaseProvider),
                                                          ref.watch(cloudSyncServiceProvider),
                                                          ref.watch(supabaseStorageServiceProvider));
    },
    {.name = "appReleaseRepositoryProvider"});

inline const StreamProvider<QList<AppRelease>>
    appReleasesProvider([](Ref ref) { return ref.watch(appReleaseRepositoryProvider)->watchAll(); },
                        {.name = "appReleasesProvider"});
