// What the calendar's views share: the date formats of the view's language,
// the one line of a chip and of a day tile, and the date-time field's text.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/i18n/app_dates.h"
#include "core/providers/provider_property.h"
#include "l10n/localizer.h"
#include "shared/widgets/month_grid.h"

#include <QString>



namespace schedule_texts {

// The formats of the localizer's language, refined by the device's locales.
AppDates datesOf(const Localizer &localizer);
// A chip: the time, a blank and the client name; the name alone without a
// time.
using month_grid::chipText;
// A day tile's first line: the time ("--:--" without one), " · " and the
// client name.
QString tileTitle(const AppDates &dates, const Intervention &intervention);
// The date-time field: the date, " · " and the time.
QString dateTimeText(const AppDates &dates, const QDateTime &value);

// A failed list as the calendar's views show it: commonErrorWithDetail with
// describeError's text.
ProviderProperty::ErrorText errorText(Localizer &localizer);

} // namespace schedule_texts
