#include "features/office/presentation/widgets/schedule_texts.h"

#include "core/i18n/describe_error.h"
#include "l10n/generated/app_localizations.h"

#include <QLocale>
#include <QPointer>

namespace schedule_texts {

AppDates datesOf(const Localizer &localizer)
{
    return AppDates::of(localizer.localeName(), QLocale::system().uiLanguages());
}

QString tileTitle(const AppDates &dates, const Intervention &intervention)
{
    const QString time = intervention.scheduledAt ? dates.time(*intervention.scheduledAt) : QStringLiteral("--:--");
    return time + QStringLiteral(" · ") + intervention.clientName;
}

QString dateTimeText(const AppDates &dates, const QDateTime &value)
{
    return dates.date(value) + QStringLiteral(" · ") + dates.time(value);
}

ProviderProperty::ErrorText errorText(Localizer &localizer)
{
    const QPointer<Localizer> texts(&localizer);
    return [texts](std::exception_ptr error) {
        return texts ? texts->catalogue().commonErrorWithDetail(describeError(texts->catalogue(), error))
                     : ProviderProperty::describeError(error);
    };
}

} // namespace schedule_texts
