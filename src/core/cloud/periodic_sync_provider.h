// The provider that keeps the periodic sync armed while a session exists;
// its value is the mechanism itself (timer, overlap guard, tick), which
// nothing else needs. The root view follows appPeriodicSyncProvider
// (core/holidays/holiday_sync_tick.h) for the life of the process: the same
// mechanism over these steps and the holiday recheck.
#pragma once

#include "core/cloud/periodic_sync.h"
#include "core/cloud/sync_tick_steps.h"
#include "core/providers/provider.h"

#include <memory>
#include <vector>

// Builds the periodic sync for the container of ref: arms it for the current
// session and again on every session change, ends the session through
// forcedLogoutReasonProvider and sessionProvider when the backend revokes
// the account, reads the tick's services (cloudSyncServiceProvider,
// appDatabaseProvider, supabaseStorageServiceProvider) when each tick
// starts, and cancels the timer when the provider is disposed.
std::shared_ptr<PeriodicSync> startPeriodicSync(Ref ref, std::vector<SyncTickStep> steps);

inline const Provider<std::shared_ptr<PeriodicSync>>
    periodicSyncProvider([](Ref ref) { return startPeriodicSync(ref, syncTickSteps()); },
                         {.name = "periodicSyncProvider"});
