// What the self-updater shows: the offered release (if any), the phase of
// its installation, the download's progress and whether the user put the
// offer off.
#pragma once

#include "core/update/update_manifest.h"
#include "core/update/update_phase.h"

#include <QMetaType>

#include <optional>

struct AppUpdateState;

// The fields copyWith changes; what is left out is taken over.
struct AppUpdateStateChanges {
    std::optional<UpdateManifest> available = std::nullopt;
    std::optional<UpdatePhase> phase = std::nullopt;
    std::optional<double> progress = std::nullopt;
    bool clearProgress = false;
    std::optional<bool> dismissed = std::nullopt;
};

struct AppUpdateState {
    std::optional<UpdateManifest> available;
    UpdatePhase phase = UpdatePhase::idle;
    // From 0 to 1; none while the download's length is unknown.
    std::optional<double> progress;
    bool dismissed = false;

    AppUpdateState copyWith(const AppUpdateStateChanges &changes) const
    {
        AppUpdateState next = *this;
        if (changes.available) {
            next.available = changes.available;
        }
        if (changes.phase) {
            next.phase = *changes.phase;
        }
        if (changes.clearProgress) {
            next.progress.reset();
        } else if (changes.progress) {
            next.progress = changes.progress;
        }
        if (changes.dismissed) {
            next.dismissed = *changes.dismissed;
        }
        return next;
    }

    friend bool operator==(const AppUpdateState &, const AppUpdateState &) = default;
};

Q_DECLARE_METATYPE(AppUpdateState)
