// The process-wide preference store: the desktop settings file unless a test
// installed another.
#include "platform/preferences.h"

#include "platform/settings_preferences.h"

namespace {
Preferences *g_preferences = nullptr;
} // namespace

Preferences &Preferences::instance()
{
    if (g_preferences) {
        return *g_preferences;
    }
    // Created on first use, after the application object has its name, which
    // names the application data folder.
    static SettingsPreferences desktop(SettingsPreferences::defaultFilePath());
    return desktop;
}

void Preferences::setInstance(Preferences *preferences)
{
    g_preferences = preferences;
}
