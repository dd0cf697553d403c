// The four roles a signed-in user can have. Their order is relied on: the
// router, the per-user scope and the home paths test a role by position.
#pragma once

#include <QString>

#include <array>

enum class AppRole { superAdmin, office, technician, client };

// The value's name ("superAdmin", "office", "technician", "client"), used as
// text in scopes, log lines and routes.
inline QString appRoleName(AppRole role)
{
    static const std::array<QString, 4> names = {QStringLiteral("superAdmin"), QStringLiteral("office"),
                                                 QStringLiteral("technician"), QStringLiteral("client")};
    return names[static_cast<std::size_t>(role)];
}

// Text form "AppRole.<name>".
inline QString toString(AppRole role)
{
    return QStringLiteral("AppRole.") + appRoleName(role);
}
