// The parts of an installer release's row that the download section and the
// operator's release rows share: the platform's icon and the title.
#pragma once

#include "core/database/tables/database_tables.h"

#include <QString>

namespace release_rows {

// An icon-font name: a desktop computer or the Android robot.
QString platformIcon(AppReleasePlatform platform);
// The platform label, " · " and the version label.
QString title(const AppRelease &release);

} // namespace release_rows
