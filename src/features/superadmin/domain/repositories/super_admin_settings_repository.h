// The operator's settings: the one local row of super_admin_settings (slug
// "SUPERADMIN"), which holds the hash of the master password. The operator's
// sign-in and the operator settings pull keep the hash up to date; the
// operator's own password change writes it here first, then pushes the row.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/utils/stream.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class SuperAdminSettingsRepository {
public:
    virtual ~SuperAdminSettingsRepository() = default;

    // The row whose slug is "SUPERADMIN"; fails when there is none.
    virtual QCoro::Task<SuperAdminSetting> current() = 0;
    // That row, again after every change of the table; none while missing.
    virtual Stream<std::optional<SuperAdminSetting>> watch() = 0;
    // Stores the hash (PasswordHash text) and the time of the change in the
    // row and starts the push of the row without waiting for it.
    virtual QCoro::Task<void> updatePasswordHash(QString hash) = 0;
};
