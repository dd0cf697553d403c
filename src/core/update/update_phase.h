// The phases of an update offer and the platforms an offer can target.
#pragma once

enum class UpdatePhase { idle, downloading, installing, failed, corrupted };

// The platform whose installer an offer carries; the program offers only
// Windows installers (the Android file of a manifest is read, never offered).
enum class UpdatePlatform { windows, android };

// A download or an installation is under way: checks and new installs wait.
constexpr bool isBusy(UpdatePhase phase)
{
    return phase == UpdatePhase::downloading || phase == UpdatePhase::installing;
}
