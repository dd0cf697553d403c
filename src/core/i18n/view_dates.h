// The one way a screen formats dates: the language the views show, refined by
// the device's preferred locales (AppDates::of), so one date reads the same on
// every screen.
#pragma once

#include "core/i18n/app_dates.h"
#include "l10n/localizer.h"

inline AppDates viewDates(const Localizer &localizer)
{
    return AppDates::of(localizer.localeName(), localizer.devicePreferredLocales());
}

// For a widget that knows only the views' locale name (given to it by its
// page): the device's preferred locales as the system reports them, which is
// what the localizer follows outside tests.
AppDates viewDatesFor(const QString &localeName);
