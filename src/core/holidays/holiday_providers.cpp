/*
 * Wires the holiday repository to the local database, the cloud sync and a fetcher of its own, and
 * answers a country's subdivisions through another fetcher made for each call.
 */
#include "core/holidays/holiday_providers.h"

#include "core/cloud/cloud_sync_service_provider.h"
#include "core/database/app_database_provider.h"
#include "core/holidays/holiday_repository_impl.h"

std::shared_ptr<HolidayRepository> buildHolidayRepository(Ref ref)
{
    const HolidayFetcherFactory makeFetcher = ref.watch(holidayFetcherFactoryProvider);
    return std::make_shared<HolidayRepositoryImpl>(ref.watch(appDatabaseProvider), makeFetcher(),
                                                   ref.watch(cloudSyncServiceProvider));
}

QCoro::Task<QList<HolidaySubdivision>> loadHolidaySubdivisions(Ref ref, QString countryCode)
{
    if (countryCode.trimmed().isEmpty()) {
        co_return QList<HolidaySubdivision>{};
    }
    const HolidayFetcherFactory makeFetcher = ref.watch(holidayFetcherFactoryProvider);
    // The local pointer keeps the fetcher alive until the awaited download has finished.
    const std::shared_ptr<HolidayFetcher> fetcher = makeFetcher();
    co_return co_await fetcher->subdivisions(countryCode.trimmed());
}
