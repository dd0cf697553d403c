// Helpers of the update view tests: a controller that never reaches a site
// (no update address), and the states a test shows in the panel.
#pragma once

#include "core/update/app_update_provider.h"

#include <QJsonValue>

namespace update_view_support {

// Makes the container's controller inert: it checks no site and keeps the
// states a test sets.
inline void useInertController(ProviderContainer &container)
{
    AppUpdateConfig config;
    config.runningBuild = 8;
    container.notifier(appUpdateConfigProvider).setState(config);
}

inline UpdateManifest offer(qint64 build = 9, QMap<QString, QString> notes = {})
{
    UpdateManifest manifest;
    manifest.version = QStringLiteral("1.2.0");
    manifest.build = build;
    manifest.notes = std::move(notes);
    manifest.windows = UpdateFile{QStringLiteral("Vantoro-Setup.exe"), QStringLiteral("ab"), std::nullopt};
    return manifest;
}

inline AppUpdateState offered(UpdatePhase phase, std::optional<double> progress = std::nullopt,
                              QMap<QString, QString> notes = {})
{
    AppUpdateState state;
    state.available = offer(9, std::move(notes));
    state.phase = phase;
    state.progress = progress;
    return state;
}

} // namespace update_view_support
