// Who is signed in: one immutable value from a successful sign-in until logout
// or forced logout. It lives only in memory (sessionProvider); after a restart
// nobody is signed in.
#pragma once

#include "core/session/app_role.h"

#include <QString>

#include <optional>

struct AppSession {
    AppRole role = AppRole::office;
    // The tenant's company code, upper case; "SUPERADMIN" for the operator.
    QString companyCode;
    QString displayName;
    // Technician sessions only: the technician row's id and full name
    // (repositories filter a technician's work by the name).
    std::optional<qint64> technicianId;
    std::optional<QString> technicianName;
    // Client sessions only: the client row's id.
    std::optional<qint64> clientId;
    // The login e-mail, trimmed and lower-case.
    std::optional<QString> email;

    bool operator==(const AppSession &) const = default;
};
