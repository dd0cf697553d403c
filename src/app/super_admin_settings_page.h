// The operator's settings section as the program mounts it: its view model
// with the cards of the settings, tour, billing, support and problem-report
// features, and the master-password change as the password card's action.
// They meet here, above the features.
#pragma once

#include "features/superadmin/presentation/screens/super_admin_settings_view_model.h"

// The makers of the section's cards over the program's features.
SuperAdminSettingsCards superAdminSettingsCards();

// The view model of SuperAdminSettingsScreen, owned by `parent`. The
// container and the localizer must outlive it.
SuperAdminSettingsViewModel *createSuperAdminSettingsViewModel(ProviderContainer &container,
                                                               Localizer &localizer, QObject *parent);
