// The provider of the attendance settings repository; the row itself, which
// other features read too, is companyAttendanceSettingsProvider
// (core/company_settings).
#pragma once

#include "core/cloud/cloud_sync_service_provider.h"
#include "core/database/app_database_provider.h"
#include "core/providers/provider.h"
#include "features/settings/data/repositories/company_attendance_settings_repository_impl.h"

#include <memory>

inline const Provider<std::shared_ptr<CompanyAttendanceSettingsRepository>>
    companyAttendanceSettingsRepositoryProvider(
        [](Ref ref) -> std::shared_ptr<CompanyAttendanceSettingsRepository> {
            return std::make_shared<CompanyAttendanceSettingsRepositoryImpl>(
                ref.watch(appDatabaseProvider), ref.watch(cloudSyncServiceProvider));
        },
        {.name = "companyAttendanceSettingsRepositoryProvider"});
