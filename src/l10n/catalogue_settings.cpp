// Reads the host names that catalogue texts show from the build settings.
#include "l10n/catalogue_settings.h"

#include "build_settings.h"

#include <QUrl>

namespace {

// The host of a site's root address; the address itself when it names none.
QString hostOf(const QString &url)
{
    const QString host = QUrl(url).host();
    return host.isEmpty() ? url : host;
}

} // namespace

namespace CatalogueSettings {

QString legalSiteHost()
{
    return hostOf(BuildSettings::legalSiteBaseUrl());
}

QString holidayServiceHost()
{
    return hostOf(BuildSettings::openHolidaysBaseUrl());
}

} // namespace CatalogueSettings
