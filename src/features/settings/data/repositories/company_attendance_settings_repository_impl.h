// CompanyAttendanceSettingsRepository over the local database and the cloud
// sync. Create through std::make_shared: a running operation keeps the
// repository alive.
#pragma once

#include "features/settings/domain/repositories/company_attendance_settings_repository.h"

#include <memory>

class AppDatabase;
class CloudSyncService;

class CompanyAttendanceSettingsRepositoryImpl
    : public CompanyAttendanceSettingsRepository,
      public std::enable_shared_from_this<CompanyAttendanceSettingsRepositoryImpl> {
public:
    // Without a cloud sync service the rows are stored here only.
    CompanyAttendanceSettingsRepositoryImpl(std::shared_ptr<AppDatabase> database,
                                            std::shared_ptr<CloudSyncService> cloudSync);

    Stream<std::optional<CompanyAttendanceSetting>> watch(QString companyCode) override;
    QCoro::Task<void> save(QString companyCode, bool gpsCheckEnabled, std::optional<double> latitude,
                           std::optional<double> longitude, double radiusMeters) override;
    QCoro::Task<void> saveHolidayRegion(QString companyCode, QString countryCode,
                                        std::optional<QString> subdivisionCode = std::nullopt) override;

private:
    void _pushToCloud(qint64 id);

    std::shared_ptr<AppDatabase> _database;
    std::shared_ptr<CloudSyncService> _cloudSync;
};
