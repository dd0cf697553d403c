// Builds the login page's view model as the program shows it: signing in
// through the sign-in service (ServiceLoginActions) with the operator's
// e-mail of the build settings.
#pragma once

#include "core/providers/provider_container.h"
#include "features/auth/presentation/screens/login_view_model.h"
#include "l10n/localizer.h"

#include <QObject>

#include <memory>

// The container and the localizer must outlive the view model.
std::unique_ptr<LoginViewModel> createLoginViewModel(ProviderContainer &container, Localizer &localizer,
                                                     QObject *parent = nullptr);
