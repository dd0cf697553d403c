// Sessions for tests: a role, a company code and a display name, the other
// fields empty.
#pragma once

#include "core/session/app_session.h"

inline AppSession sessionOf(AppRole role, const QString &companyCode, const QString &displayName)
{
    AppSession session;
    session.role = role;
    session.companyCode = companyCode;
    session.displayName = displayName;
    return session;
}
