// HolidayRepository over the local database, a fetcher of its own and the
// cloud sync (absent: rows are stored here only). Create through
// std::make_shared: a running operation keeps the repository alive.
#pragma once

#include "core/holidays/holiday_fetcher.h"
#include "core/holidays/holiday_repository.h"

#include <memory>

class AppDatabase;
class CloudSyncService;

// The company's holiday rows by date, then id, watched: the repository and
// companyHolidaysProvider share this one query.
Stream<QList<CompanyHoliday>> watchCompanyHolidays(const std::shared_ptr<AppDatabase> &database,
                                                   const QString &companyCode);

// The matching key of a holiday: "<year>-<month>-<day>|<name trimmed and
// lower-cased>", the numbers without leading zeros.
QString holidayMatchingKey(const QDate &date, const QString &name);

class HolidayRepositoryImpl : public HolidayRepository,
                              public std::enable_shared_from_this<HolidayRepositoryImpl> {
public:
    HolidayRepositoryImpl(std::shared_ptr<AppDatabase> database, std::shared_ptr<HolidayFetcher> fetcher,
                          std::shared_ptr<CloudSyncService> cloudSync);

    QCoro::Task<QList<CompanyHoliday>> all(QString companyCode) override;
    Stream<QList<CompanyHoliday>> watchAll(QString companyCode) override;
    QCoro::Task<HolidaySyncOutcome> refresh(QString companyCode, QString countryCode,
                                            std::optional<QString> subdivisionCode,
                                            QList<int> years) override;
    QCoro::Task<void> review(qint64 id, QString reviewedBy, HolidayStatus status) override;

private:
    void _pushToCloud(qint64 id);

    std::shared_ptr<AppDatabase> _database;
    std::shared_ptr<HolidayFetcher> _fetcher;
    std::shared_ptr<CloudSyncService> _cloudSync;
};
