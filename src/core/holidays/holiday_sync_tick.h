// The periodic sync with the holiday recheck as its last step for company
// sessions. The cloud library knows nothing of holidays: the step joins its
// table of steps here, where both are at hand.
#pragma once

#include "core/cloud/periodic_sync.h"
#include "core/cloud/sync_tick_steps.h"
#include "core/holidays/holiday_repository.h"
#include "core/providers/providers.h"

#include <functional>
#include <memory>
#include <vector>

// Gives the repository the step works with, read when the step runs.
using HolidayRepositorySource = std::function<std::shared_ptr<HolidayRepository>()>;

// "holidayRecheck", for office, technician and client sessions: a recheck
// without force of the session's company. Skipped while the company is
// read-only (its writes would be refused after the downloads and the check
// time never stored, so every tick would query the services again). A
// failure is logged, not thrown into the tick.
SyncTickStep holidayRecheckTickStep(HolidayRepositorySource repository);

// The cloud's steps followed by the holiday recheck.
std::vector<SyncTickStep> syncTickStepsWithHolidayRecheck(HolidayRepositorySource repository);

// The periodic sync of the program: periodicSyncProvider's mechanism over
// these steps, with holidayRepositoryProvider.
std::shared_ptr<PeriodicSync> startPeriodicSyncWithHolidays(Ref ref);

inline const Provider<std::shared_ptr<PeriodicSync>>
    appPeriodicSyncProvider([](Ref ref) { return startPeriodicSyncWithHolidays(ref); },
                            {.name = "appPeriodicSyncProvider"});
