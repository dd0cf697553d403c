// The payroll settings row: written here, then pushed.
#include "features/settings/data/repositories/company_payroll_settings_repository_impl.h"

#include "core/cloud/cloud_sync_service.h"
#include "core/cloud/cloud_write_steps.h"
#include "core/company_settings/company_settings_providers.h"
#include "core/database/app_database.h"
#include "core/database/sync_id.h"
#include "platform/clock.h"

CompanyPayrollSettingsRepositoryImpl::CompanyPayrollSettingsRepositoryImpl(
    std::shared_ptr<AppDatabase> database, std::shared_ptr<CloudSyncService> cloudSync)
    : _database(std::move(database)), _cloudSync(std::move(cloudSync))
{
}

Stream<std::optional<CompanyPayrollSetting>> CompanyPayrollSettingsRepositoryImpl::watch(QString companyCode)
{
    return watchCompanyRowOf<CompanyPayrollSettingsTable>(_database, companyCode);
}

QCoro::Task<void> CompanyPayrollSettingsRepositoryImpl::save(QString companyCode, PremiumRates percents)
{
    const auto self = shared_from_this();
    // Reading the row and writing it in one transaction keeps two quick saves
    // from both inserting.
    const auto write = [companyCode, percents](DatabaseOps &tx) -> QCoro::Task<qint64> {
        const CompanyPayrollSettingsTable t;
        const std::optional<CompanyPayrollSetting> row =
            co_await tx.select(t).where(t.companyCode.equals(companyCode)).getSingleOrNull();
        CompanyPayrollSettingsCompanion values;
        values.nightPercent = percents.nightPercent;
        values.holidayPercent = percents.holidayPercent;
        values.nightHolidayPercent = percents.nightHolidayPercent;
        values.overtimePercent = percents.overtimePercent;
        values.nightOvertimePercent = percents.nightOvertimePercent;
        values.holidayOvertimePercent = percents.holidayOvertimePercent;
        values.nightHolidayOvertimePercent = percents.nightHolidayOvertimePercent;
        values.updatedAt = Clock::instance().now();
        if (!row) {
            // Every device creates the company's row under the same id, so
            // first saves on two devices end as one row in the cloud.
            values.id = SyncId::forCompanySingleton(QStringLiteral("payroll"), companyCode);
            values.companyCode = companyCode;
            co_return co_await tx.insert(values);
        }
        co_await tx.update(values, t.id.equals(row->id));
        co_return row->id;
    };
    QCoro::Task<qint64> written = _database->transaction(write);
    const qint64 id = co_await std::move(written);
    _pushToCloud(id);
}

void CompanyPayrollSettingsRepositoryImpl::_pushToCloud(qint64 id)
{
    if (!_cloudSync) {
        return;
    }
    const std::shared_ptr<CloudSyncService> cloud = _cloudSync;
    office_sync::startPush<CompanyPayrollSettingsTable>(_database, id, [cloud](CompanyPayrollSetting row) {
        return cloud->pushCompanyPayrollSetting(std::move(row));
    });
}
