// Reads the host names that catalogue texts show from the build settings.
#include "l10n/catalogue_settings.h"

#include <QByteArray>
#include <QUrl>

namespace {

QString hostOf(const char *variable, const char *builtIn)
{
    const QByteArray fromEnv = qgetenv(variable);
    const QString url = QString::fromUtf8(fromEnv.isEmpty() ? QByteArray(builtIn) : fromEnv);
    const QString host = QUrl(url).host();
    return host.isEmpty() ? url : host;
}

} // namespace

namespace CatalogueSettings {

QString legalSiteHost()
{
    return hostOf("VANTORO_LEGAL_SITE_BASE_URL", VANTORO_LEGAL_SITE_BASE_URL);
}

QString holidayServiceHost()
{
    return hostOf("VANTORO_OPEN_HOLIDAYS_BASE_URL", VANTORO_OPEN_HOLIDAYS_BASE_URL);
}

} // namespace CatalogueSettings
