#include "core/holidays/holiday_repository_impl.h"

#include "core/cloud/cloud_sync_service.h"
#include "core/database/app_database.h"

Stream<QList<CompanyHoliday>> watchCompanyHolidays(const std::shared_ptr<AppDatabase> &database,
                                                   const QString &companyCode)
{
    const CompanyHolidaysTable t;
    auto query = database->select(t);
    query.where(t.companyCode.equals(companyCode)).orderBy({t.date.asc(), t.id.asc()});
    return query.watch();
}

QString holidayMatchingKey(const QDate &date, const QString &name)
{
    return QStringLiteral("%1-%2-%3|%4")
        .arg(date.year())
        .arg(date.month())
        .arg(date.day())
        .arg(name.trimmed().toLower());
}

HolidayRepositoryImpl::HolidayRepositoryImpl(std::shared_ptr<AppDatabase> database,
                                             std::shared_ptr<HolidayFetcher> fetcher,
                                             std::shared_ptr<CloudSyncService> cloudSync)
    : _database(std::move(database)), _fetcher(std::move(fetcher)), _cloudSync(std::move(cloudSync))
{
}

QCoro::Task<QList<CompanyHoliday>> HolidayRepositoryImpl::all(QString companyCode)
{
    const auto self = shared_from_this();
    const CompanyHolidaysTable t;
    auto query = _database->select(t);
    query.where(t.companyCode.equals(companyCode)).orderBy({t.date.asc(), t.id.asc()});
    QList<CompanyHoliday> rows = co_await query.get();
    co_return rows;
}

Stream<QList<CompanyHoliday>> HolidayRepositoryImpl::watchAll(QString companyCode)
{
    return watchCompanyHolidays(_database, companyCode);
}

QCoro::Task<HolidaySyncOutcome> HolidayRepositoryImpl::refresh(QString, QString, std::optional<QString>,
                                                               QList<int>)
{
    co_return HolidaySyncOutcome{};
}

QCoro::Task<void> HolidayRepositoryImpl::review(qint64, QString, HolidayStatus)
{
    co_return;
}

void HolidayRepositoryImpl::_pushToCloud(qint64) {}
