// The company's payroll settings row: the seven premium percentages that the
// attendance review applies to shifts (25 means 25 %). One row per company,
// with the same id on every device.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/utils/stream.h"
#include "features/technician/domain/attendance/attendance_premiums.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class CompanyPayrollSettingsRepository {
public:
    virtual ~CompanyPayrollSettingsRepository() = default;

    // The company's row, none while it has none; again after every change.
    virtual Stream<std::optional<CompanyPayrollSetting>> watch(QString companyCode) = 0;
    // Stores the seven percentages as given (no range is checked) and pushes
    // the row without waiting.
    virtual QCoro::Task<void> save(QString companyCode, PremiumRates percents) = 0;
};
