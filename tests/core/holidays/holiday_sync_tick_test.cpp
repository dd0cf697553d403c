// The periodic tick's steps with the holiday recheck, for each role.
#include "core/holidays/holiday_sync_tick.h"

#include <gtest/gtest.h>

#include <ostream>

static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

TEST(HolidaySyncTickTest, CompanyRolesRecheckHolidaysAfterTheFullSyncTheOperatorNever)
{
    const QStringList queues = {"fileQueue", "deletionQueue"};
    const QStringList company = queues + QStringList{"fullSync", "holidayRecheck"};
    const std::pair<AppRole, QStringList> cases[] = {
        {AppRole::superAdmin, queues + QStringList{"companiesSync"}},
        {AppRole::office, company},
        {AppRole::technician, company},
        {AppRole::client, company},
    };
    const std::vector<SyncTickStep> steps =
        syncTickStepsWithHolidayRecheck([]() -> std::shared_ptr<HolidayRepository> { return nullptr; });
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
