// The company's attendance settings row: the geofence of clocking in and out
// and the holiday region (country, subdivision, time of the last holiday
// check on this device). One row per company, with the same id on every
// device.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/utils/stream.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class CompanyAttendanceSettingsRepository {
public:
    virtual ~CompanyAttendanceSettingsRepository() = default;

    // The company's row, none while it has none; again after every change.
    virtual Stream<std::optional<CompanyAttendanceSetting>> watch(QString companyCode) = 0;
    // Stores the geofence (coordinates may be none) and pushes the row; the
    // holiday columns stay as they are.
    virtual QCoro::Task<void> save(QString companyCode, bool gpsCheckEnabled, std::optional<double> latitude,
                                   std::optional<double> longitude, double radiusMeters) = 0;
    // Stores the holiday country (trimmed, upper case) and subdivision
    // (trimmed; empty for national holidays only), clears the time of the
    // last holiday check so that the next periodic check downloads the
    // region's holidays, and pushes the row; the geofence stays as it is.
    virtual QCoro::Task<void> saveHolidayRegion(QString companyCode, QString countryCode,
                                                std::optional<QString> subdivisionCode = std::nullopt) = 0;
};
