// The session providers read everywhere: the current session, the company
// code it implies, and the reason of a forced logout.
#pragma once

#include "core/providers/providers.h"
#include "core/session/app_session.h"
#include "core/session/forced_logout_reason.h"
#include "core/session/session_controller.h"

#include <optional>

// The session of the one SessionController of the process; written by the
// login and sign-up screens, logout and the forced logout of the periodic sync.
inline const StateProvider<std::optional<AppSession>, SessionController>
    sessionProvider([](Ref) { return std::optional<AppSession>(); }, {.name = "sessionProvider"});

// The session's company code, or "DEMO" (the sample company) when nobody is
// signed in.
inline const Provider<QString> currentCompanyCodeProvider(
    [](Ref ref) {
        const auto session = ref.watch(sessionProvider);
        return session ? session->companyCode : QStringLiteral("DEMO");
    },
    {.name = "currentCompanyCodeProvider"});

// Set just before a forced logout clears the session; the next login screen
// reads it once, shows its message and sets it back to none.
inline const StateProvider<std::optional<ForcedLogoutReason>>
    forcedLogoutReasonProvider([](Ref) { return std::optional<ForcedLogoutReason>(); },
                               {.name = "forcedLogoutReasonProvider"});
