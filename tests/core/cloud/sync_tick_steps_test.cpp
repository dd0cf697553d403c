// The order of the periodic sync tick's steps for each role.
#include "core/cloud/sync_tick_steps.h"

#include <gtest/gtest.h>

#include <ostream>

static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

TEST(SyncTickStepsTest, EachRoleRunsItsStepsInOrder)
{
    const QStringList queues = {"fileQueue", "deletionQueue"};
    const std::pair<AppRole, QStringList> cases[] = {
        {AppRole::superAdmin, queues + QStringList{"companiesSync"}},
        {AppRole::office, queues + QStringList{"fullSync"}},
        {AppRole::technician, queues + QStringList{"fullSync"}},
        {AppRole::client, queues + QStringList{"fullSync"}},
    };
    const std::vector<SyncTickStep> steps = syncTickSteps();
    for (const auto &[role, expected] : cases) {
        SCOPED_TRACE(appRoleName(role).toStdString());
        AppSession session;
        session.role = role;
        session.companyCode =
            role == AppRole::superAdmin ? QStringLiteral("SUPERADMIN") : QStringLiteral("ACME");
        EXPECT_EQ(syncTickStepNames(steps, session), expected);
    }
}

} // namespace
