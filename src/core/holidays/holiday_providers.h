// The providers of the company's holidays: the repository, and the
// subdivisions a country has in the holiday services (the region picker).
// The company's rows themselves are companyHolidaysProvider
// (holiday_calendar_provider.h).
#pragma once

#include "core/holidays/holiday_fetcher.h"
#include "core/holidays/holiday_repository.h"
#include "core/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

// Makes a new fetcher. Tests set one of their own (a fetcher over the
// stand-in, or a scripted one) before the providers below are first read.
using HolidayFetcherFactory = std::function<std::shared_ptr<HolidayFetcher>()>;

inline const StateProvider<HolidayFetcherFactory> holidayFetcherFactoryProvider(
    [](Ref) -> HolidayFetcherFactory { return [] { return std::make_shared<HolidayFetcher>(); }; },
    {.name = "holidayFetcherFactoryProvider"});

// The repository over appDatabaseProvider, cloudSyncServiceProvider and a new
// fetcher.
std::shared_ptr<HolidayRepository> buildHolidayRepository(Ref ref);

inline const Provider<std::shared_ptr<HolidayRepository>>
    holidayRepositoryProvider([](Ref ref) { return buildHolidayRepository(ref); },
                              {.name = "holidayRepositoryProvider"});

// The subdivisions of a country, by name: none for a blank code, else a new
// fetcher's subdivisions(code).
QCoro::Task<QList<HolidaySubdivision>> loadHolidaySubdivisions(Ref ref, QString countryCode);

inline const FutureProviderFamily<QList<HolidaySubdivision>, QString> holidaySubdivisionsProvider(
    [](Ref ref, const QString &countryCode) { return loadHolidaySubdivisions(ref, countryCode); },
    {.name = "holidaySubdivisionsProvider", .autoDispose = true});
