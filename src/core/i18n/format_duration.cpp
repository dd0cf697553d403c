// Splitting minutes into hours and the rest.
#include "core/i18n/format_duration.h"

#include "l10n/generated/app_localizations.h"

QString formatDuration(const AppLocalizations &texts, qint64 minutes)
{
    // Hours truncated toward zero, the rest always between 0 and 59.
    const qint64 hours = minutes / 60;
    const qint64 rest = ((minutes % 60) + 60) % 60;
    if (hours == 0) {
        return texts.durationMinutes(rest);
    }
    if (rest == 0) {
        return texts.durationHours(hours);
    }
    return texts.durationHoursMinutes(hours, rest);
}
