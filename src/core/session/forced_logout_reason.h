// Why a session was ended by the program rather than by the user; the next
// login screen shows the matching message.
#pragma once

#include <QString>

enum class ForcedLogoutReason {
    // The backend no longer accepts the account (password changed or account
    // deactivated).
    sessionRevoked,
};

// Text form "ForcedLogoutReason.<name>".
inline QString toString(ForcedLogoutReason reason)
{
    switch (reason) {
    case ForcedLogoutReason::sessionRevoked:
        break;
    }
    return QStringLiteral("ForcedLogoutReason.sessionRevoked");
}
