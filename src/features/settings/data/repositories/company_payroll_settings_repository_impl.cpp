// The payroll settings row: written here, then pushed.
#include "features/settings/data/repositories/company_payroll_settings_repository_impl.h"

#include "core/cloud/cloud_sync_service.h"
#include "core/cloud/cloud_write_steps.h"
#include "core/company_settings/company_settings_providers.h"
#include "core/database/app_database.h"
#include "features/settings/data/repositories/company_singleton_row.h"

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
    // Holds the repository across the co_await below: _pushToCloud reads members after the write,
    // and the caller may have dropped its last reference by then. shared_from_this throws
    // std::bad_weak_ptr unless a shared_ptr owns the object.
    const auto self = shared_from_this();
    // Carries just the seven percentages; writeCompanySingletonRow adds updatedAt to its own copy,
    // and the id and company code when it inserts.
    CompanyPayrollSettingsCompanion values;
    values.nightPercent = percents.nightPercent;
    values.holidayPercent = percents.holidayPercent;
    values.nightHolidayPercent = percents.nightHolidayPercent;
    values.overtimePercent = percents.overtimePercent;
    values.nightOvertimePercent = percents.nightOvertimePercent;
    values.holidayOvertimePercent = percents.holidayOvertimePercent;
    values.nightHolidayOvertimePercent = percents.nightHolidayOvertimePercent;
    // The push needs the id this write returns, so it starts after the transaction has ended; a
    // write that throws leaves save before any push.
    const qint64 id = co_await writeCompanySingletonRow<CompanyPayrollSettingsTable>(
        _database, QStringLiteral("payroll"), companyCode, std::move(values));
    _pushToCloud(id);
}

void CompanyPayrollSettingsRepositoryImpl::_pushToCloud(qint64 id)
{
    if (!_cloudSync) {
        return;
    }
    // The lambda captures this copy instead of the member, which would capture the bare this
    // pointer and tie the push to the repository's lifetime.
    const std::shared_ptr<CloudSyncService> cloud = _cloudSync;
    office_sync::startPush<CompanyPayrollSettingsTable>(_database, id, [cloud](CompanyPayrollSetting row) {
        return cloud->pushCompanyPayrollSetting(std::move(row));
    });
}
