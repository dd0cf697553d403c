// Checks which steps of a periodic sync tick run for each role, in order.
#pragma once

#include "core/cloud/sync_tick_steps.h"

#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// cases: each role with the names of the steps its sessions run.
inline void expectStepNamesPerRole(const std::vector<SyncTickStep> &steps,
                                   const std::vector<std::pair<AppRole, QStringList>> &cases)
{
    for (const auto &[role, expected] : cases) {
        SCOPED_TRACE(appRoleName(role).toStdString());
        AppSession session;
        session.role = role;
        session.companyCode =
            role == AppRole::superAdmin ? QStringLiteral("SUPERADMIN") : QStringLiteral("ACME");
        EXPECT_EQ(syncTickStepNames(steps, session), expected);
    }
}
