/*
 * Joins formatted dates, times and client names into the calendar's short texts, and passes date
 * formats and error texts on from the shared helpers.
 */
#include "features/office/presentation/widgets/schedule_texts.h"

#include "core/i18n/describe_error.h"
#include "core/i18n/view_dates.h"
#include "l10n/generated/app_localizations.h"

#include <QLocale>
#include <QPointer>

namespace schedule_texts {

AppDates datesOf(const Localizer &localizer)
{
    return viewDates(localizer);
}

QString tileTitle(const AppDates &dates, const Intervention &intervention)
{
    // The time is formatted as given, with no time zone conversion here.
    const QString time = intervention.scheduledAt ? dates.time(*intervention.scheduledAt) : QStringLiteral("--:--");
    return time + QStringLiteral(" · ") + intervention.clientName;
}

QString dateTimeText(const AppDates &dates, const QDateTime &value)
{
    return dates.date(value) + QStringLiteral(" · ") + dates.time(value);
}

ProviderProperty::ErrorText errorText(Localizer &localizer)
{
    return localizedErrorText(localizer);
}

} // namespace schedule_texts
