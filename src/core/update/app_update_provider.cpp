// The self-updater's providers.
#include "core/update/app_update_provider.h"

// The controller copies this value in attach, so setting another one later does not change a
// controller that already runs.
const StateProvider<AppUpdateConfig>
    appUpdateConfigProvider([](Ref) { return AppUpdateConfig::fromBuildSettings(); },
                            {.name = "appUpdateConfigProvider"});

const StateProvider<AppUpdateState, AppUpdateController>
    appUpdateProvider([](Ref) { return AppUpdateState{}; }, {.name = "appUpdateProvider"});
