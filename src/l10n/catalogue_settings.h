// The host names of outside sites that some catalogue texts write into
// themselves, taken from the build settings (build_settings.h: a value compiled
// in, overridable by the environment variable of the same name).
#pragma once

#include <QString>

namespace CatalogueSettings {

// Host of the public legal-documents site (setting VANTORO_LEGAL_SITE_BASE_URL).
QString legalSiteHost();
// Host of the first public-holiday service (setting VANTORO_OPEN_HOLIDAYS_BASE_URL).
QString holidayServiceHost();

} // namespace CatalogueSettings
