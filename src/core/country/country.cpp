/*
 * Gives a country's text forms: its name, chosen by language prefix ("it_IT" gives the Italian
 * one), and a short form with its code.
 */
#include "core/country/country.h"

QString Country::name(const QString &languageCode) const
{
    return languageCode.toLower().startsWith(QLatin1String("it")) ? italianName : englishName;
}

QString Country::toString() const
{
    return QStringLiteral("Country(%1)").arg(code);
}
