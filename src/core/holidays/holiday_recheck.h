// When the company's holidays are downloaded again: from the periodic sync
// (at most every 30 days per device while the services answer) and from the
// office's check-now button (force).
#pragma once

#include "core/holidays/holiday_repository.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class AppDatabase;

// The current year and the next.
QList<int> holidayYearsToTrack(const QDateTime &now);

// Refreshes the company's holidays for the country and subdivision of its
// attendance settings row when a check is due: forced, never checked on this
// device, checked 30 days or more ago, or checked "later" than now (a clock
// set back). A check without error stores its time on the row here only.
// None when no check was due or the company has no country (with force:
// exactly when no country is set). Database failures, a read-only company's
// refused writes among them, are thrown.
QCoro::Task<std::optional<HolidaySyncOutcome>>
maybeRecheckHolidays(QString companyCode, std::shared_ptr<AppDatabase> database,
                     std::shared_ptr<HolidayRepository> repository, bool force = false);
