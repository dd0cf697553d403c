/*
 * Adds the holiday recheck to the periodic cloud sync. The ready-made list of steps gets one more
 * at its end, and the sync is started over the extended list. On each run the step asks its source
 * for the repository and passes it, with the session's company and the services' database, to
 * maybeRecheckHolidays, which decides whether a download is due.
 */
#include "core/holidays/holiday_sync_tick.h"

#include "core/cloud/error_description.h"
#include "core/cloud/periodic_sync_provider.h"
#include "core/database/tenant_write_guard.h"
#include "core/holidays/holiday_providers.h"
#include "core/holidays/holiday_recheck.h"

#include <QDebug>

SyncTickStep holidayRecheckTickStep(HolidayRepositorySource repository)
{
    return {QStringLiteral("holidayRecheck"), SyncTickRoles::companyOnly,
            [repository](SyncTickServices services, AppSession session) -> QCoro::Task<void> {
                if (TenantWriteGuard::readOnly()) {
                    co_return;
                }
                std::exception_ptr failure;
                try {
                    // The repository is fetched inside the try, so a failure to build it is logged
                    // too. The outcome is not looked at: maybeRecheckHolidays logs download errors
                    // itself and returns them instead of throwing.
                    QCoro::Task<std::optional<HolidaySyncOutcome>> recheck =
                        maybeRecheckHolidays(session.companyCode, services.database, repository());
                    co_await std::move(recheck);
                } catch (...) {
                    failure = std::current_exception();
                }
                if (failure) {
                    qDebug().noquote()
                        << QStringLiteral("[Festività] controllo non riuscito: %1").arg(errorText(failure));
                }
            }};
}

std::vector<SyncTickStep> syncTickStepsWithHolidayRecheck(HolidayRepositorySource repository)
{
    std::vector<SyncTickStep> steps = syncTickSteps();
    steps.push_back(holidayRecheckTickStep(std::move(repository)));
    return steps;
}

std::shared_ptr<PeriodicSync> startPeriodicSyncWithHolidays(Ref ref)
{
    return startPeriodicSync(
        ref, syncTickStepsWithHolidayRecheck([ref] { return ref.read(holidayRepositoryProvider); }));
}
