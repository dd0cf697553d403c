// The provider of the one CloudSyncService of the process, built from the
// backend client and the file queue (it watches both). The service holds the
// backend client, the file queue and the local database for as long as the
// container lives (and as long as work it started is still running).
#pragma once

#include "core/cloud/cloud_sync_service.h"
#include "core/cloud/supabase_client_provider.h"
#include "core/cloud/supabase_storage_service_provider.h"
#include "core/database/app_database_provider.h"
#include "core/providers/provider.h"

#include <memory>

inline const Provider<std::shared_ptr<CloudSyncService>> cloudSyncServiceProvider(
    [](Ref ref) {
        return CloudSyncService::create(ref.watch(supabaseClientProvider).value(),
                                        ref.watch(appDatabaseProvider),
                                        ref.watch(supabaseStorageServiceProvider));
    },
    {.name = "cloudSyncServiceProvider"});
