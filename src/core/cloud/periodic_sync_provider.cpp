// Wiring of the periodic sync to the session and service providers.
#include "core/cloud/periodic_sync_provider.h"

#include "core/cloud/cloud_sync_service_provider.h"
#include "core/cloud/supabase_storage_service_provider.h"
#include "core/database/app_database_provider.h"
#include "core/session/session_providers.h"

std::shared_ptr<PeriodicSync> startPeriodicSync(Ref ref, std::vector<SyncTickStep> steps)
{
    PeriodicSync::Hooks hooks;
    hooks.services = [ref] {
        return SyncTickServices{ref.read(cloudSyncServiceProvider), ref.read(appDatabaseProvider),
                                ref.read(supabaseStorageServiceProvider)};
    };
    hooks.forceLogout = [ref] {
        // The reason first: whoever reacts to the cleared session finds it set.
        ref.notifier(forcedLogoutReasonProvider).setState(ForcedLogoutReason::sessionRevoked);
        ref.notifier(sessionProvider).logout();
    };
    auto sync = PeriodicSync::create(std::move(hooks), std::move(steps));
    sync->setSession(ref.read(sessionProvider));
    ref.listen(sessionProvider,
               [sync](const std::optional<AppSession> &session) { sync->setSession(session); });
    ref.onDispose([sync] { sync->dispose(); });
    return sync;
}
