// What the three technician campaign screens share: the text of a failing
// stream (commonErrorWithDetail) and the view context a location request
// reports to (the view model counts as the shown screen); and the window's
// snack bar after a route was saved.
#pragma once

#include "core/location/view_context.h"
#include "core/providers/provider_property.h"
#include "l10n/localizer.h"

#include <QObject>

#include <functional>

class ScaffoldMessenger;

namespace campaign_screens {

// commonErrorWithDetail of the failure, in the language in use.
ProviderProperty::ErrorText errorWithDetail(Localizer &localizer);

// The context of `view`: shown while `view` exists; snack bars go to `show`.
ViewContext viewContextOf(QObject *view, Localizer &localizer, std::function<void(const QString &)> show);

// Shows campaignRouteSavedSnack on `messenger` each time the process-wide
// recorder saved a route (also from the notification, with no tracker
// open), for as long as `owner` lives.
void showRouteSavedSnackBars(ProviderContainer &container, Localizer &localizer, ScaffoldMessenger *messenger,
                             QObject *owner);

} // namespace campaign_screens
