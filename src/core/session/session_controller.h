// The holder of the current session: empty at start, replaced by a sign-in,
// emptied by logout.
#pragma once

#include "core/providers/state_provider.h"
#include "core/session/app_session.h"

#include <optional>

class SessionController : public StateNotifier<std::optional<AppSession>> {
public:
    using StateNotifier::StateNotifier;

    void logout() { setState(std::nullopt); }
};
