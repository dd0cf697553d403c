// The self-updater's providers: its configuration and the controller with
// its state (read the state with container.read(appUpdateProvider), act
// through container.notifier(appUpdateProvider)).
#pragma once

#include "core/update/app_update_controller.h"

// Read once, when the controller is created.
extern const StateProvider<AppUpdateConfig> appUpdateConfigProvider;

// Created when first watched (by the update overlay of the first page) and
// kept for the life of the container.
extern const StateProvider<AppUpdateState, AppUpdateController> appUpdateProvider;
