/*
 * Builds the date formats from a locale name and the system's languages.
 */
#include "core/i18n/view_dates.h"

#include <QLocale>

AppDates viewDatesFor(const QString &localeName)
{
    return AppDates::of(localeName, QLocale::system().uiLanguages());
}
