/*
 * Builds the icon name and title from the release alone, without a localizer, so neither follows a
 * language change.
 */
#include "release_rows.h"

#include "features/settings/domain/app_release_repository.h"

namespace release_rows {

QString platformIcon(AppReleasePlatform platform)
{
    // Every platform but Android gets the desktop icon.
    return platform == AppReleasePlatform::android ? QStringLiteral("android")
                                                   : QStringLiteral("desktop_windows");
}

QString title(const AppRelease &release)
{
    return appReleasePlatformLabel(release.platform) + QStringLiteral(" · ") + release.versionLabel;
}

} // namespace release_rows
