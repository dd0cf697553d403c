// The periodic tick's steps with the holiday recheck, for each role.
#include "core/holidays/holiday_sync_tick.h"

#include "support/sync_tick_roles.h"

namespace {

TEST(HolidaySyncTickTest, CompanyRolesRecheckHolidaysAfterTheFullSyncTheOperatorNever)
{
    // Both queues lead the list for all four roles; the order is part of the expectation.
    const QStringList queues = {"fileQueue", "deletionQueue"};
    const QStringList company = queues + QStringList{"fullSync", "holidayRecheck"};
    // The provider returns no repository, because only the names of the steps are compared here,
    // not what the recheck does.
    expectStepNamesPerRole(
        syncTickStepsWithHolidayRecheck([]() -> std::shared_ptr<HolidayRepository> { return nullptr; }),
        {
            {AppRole::superAdmin, queues + QStringList{"companiesSync"}},
            {AppRole::office, company},
            {AppRole::technician, company},
            {AppRole::client, company},
        });
}

} // namespace
