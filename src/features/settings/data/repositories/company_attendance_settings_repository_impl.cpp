/*
 * Writes two independent groups of settings, the GPS check and the holiday region, into the same
 * company row. Each save fills a partial companion with its own group, lets
 * writeCompanySingletonRow store it under the name "attendance", and uses the returned id to start
 * a push. The push sends the whole row, so both groups reach the cloud whichever was saved.
 * Without a cloud service the work ends at the local write.
 */
#include "features/settings/data/repositories/company_attendance_settings_repository_impl.h"

#include "features/settings/data/repositories/company_singleton_row.h"

#include "core/cloud/cloud_sync_service.h"
#include "core/cloud/cloud_write_steps.h"
#include "core/company_settings/company_settings_providers.h"
#include "core/database/app_database.h"

CompanyAttendanceSettingsRepositoryImpl::CompanyAttendanceSettingsRepositoryImpl(
    std::shared_ptr<AppDatabase> database, std::shared_ptr<CloudSyncService> cloudSync)
    : _database(std::move(database)), _cloudSync(std::move(cloudSync))
{
}

Stream<std::optional<CompanyAttendanceSetting>>
CompanyAttendanceSettingsRepositoryImpl::watch(QString companyCode)
{
    return watchCompanyRowOf<CompanyAttendanceSettingsTable>(_database, companyCode);
}

QCoro::Task<void> CompanyAttendanceSettingsRepositoryImpl::save(QString companyCode, bool gpsCheckEnabled,
                                                                std::optional<double> latitude,
                                                                std::optional<double> longitude,
                                                                double radiusMeters)
{
    // The push after the wait uses the members, so the repository has to outlive it.
    const auto self = shared_from_this();
    // Only the GPS fields are set; the holiday fields are left out and keep their stored values.
    CompanyAttendanceSettingsCompanion companion;
    companion.gpsCheckEnabled = gpsCheckEnabled;
    // An empty coordinate is passed on as a value, so it clears the stored one rather than keeping
    // it.
    companion.latitude = latitude;
    companion.longitude = longitude;
    companion.radiusMeters = radiusMeters;
    // The name must be the same as in saveHolidayRegion, as both saves mean the same row.
    const qint64 id = co_await writeCompanySingletonRow<CompanyAttendanceSettingsTable>(
        _database, QStringLiteral("attendance"), companyCode, std::move(companion));
    _pushToCloud(id);
}

QCoro::Task<void>
CompanyAttendanceSettingsRepositoryImpl::saveHolidayRegion(QString companyCode, QString countryCode,
                                                           std::optional<QString> subdivisionCode)
{
    const auto self = shared_from_this();
    CompanyAttendanceSettingsCompanion companion;
    // Brought to one form before storing: " it " becomes "IT".
    companion.holidayCountryCode = countryCode.trimmed().toUpper();
    // Trimmed but not upper-cased, unlike the country: " by " becomes "by". No subdivision is
    // stored as an empty string, so it replaces an earlier one instead of leaving it in place.
    companion.holidaySubdivisionCode =
        std::optional<QString>(subdivisionCode ? subdivisionCode->trimmed() : QString());
    // Even for an unchanged region: the next periodic check downloads again.
    companion.holidaysCheckedAt = std::optional<QDateTime>();
    const qint64 id = co_await writeCompanySingletonRow<CompanyAttendanceSettingsTable>(
        _database, QStringLiteral("attendance"), companyCode, std::move(companion));
    _pushToCloud(id);
}

// Returns at once; the save does not learn how the push went.
void CompanyAttendanceSettingsRepositoryImpl::_pushToCloud(qint64 id)
{
    // The lambda captures this copy and not the repository, so a push still running does not
    // depend on the repository's lifetime.
    const std::shared_ptr<CloudSyncService> cloud = _cloudSync;
    if (!cloud) {
        return;
    }
    // Takes the id, not the companion, because a companion holds just one group while the push
    // function needs the full row.
    office_sync::startPush<CompanyAttendanceSettingsTable>(
        _database, id, [cloud](CompanyAttendanceSetting row) {
            return cloud->pushCompanyAttendanceSetting(std::move(row));
        });
}
