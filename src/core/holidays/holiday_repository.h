// The company's public holidays (table company_holidays): the office confirms
// or rejects the proposals that refresh() stores from the holiday services;
// only confirmed rows feed the holiday calendar.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/utils/stream.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

// What one refresh or recheck did.
struct HolidaySyncOutcome {
    // New proposals stored.
    int added = 0;
    // Confirmed holidays of the years asked that the services no longer list.
    int disappeared = 0;
    // None on success.
    std::optional<QString> error;

    bool operator==(const HolidaySyncOutcome &) const = default;
};

class HolidayRepository {
public:
    virtual ~HolidayRepository() = default;

    // The company's rows by date (then id), read once.
    virtual QCoro::Task<QList<CompanyHoliday>> all(QString companyCode) = 0;
    // The same rows, again after every change of the table.
    virtual Stream<QList<CompanyHoliday>> watchAll(QString companyCode) = 0;
    // Downloads the holidays of the country (and subdivision, empty or none
    // for national holidays only) for each year and stores each new one as
    // a proposal. Fetch failures end in the outcome; database failures
    // (a read-only company's refused writes among them) are thrown.
    virtual QCoro::Task<HolidaySyncOutcome> refresh(QString companyCode, QString countryCode,
                                                    std::optional<QString> subdivisionCode,
                                                    QList<int> years) = 0;
    // Records the office's decision (confirmed or rejected) on one row and
    // pushes it.
    virtual QCoro::Task<void> review(qint64 id, QString reviewedBy, HolidayStatus status) = 0;

    QCoro::Task<void> confirm(qint64 id, QString reviewedBy)
    {
        return review(id, std::move(reviewedBy), HolidayStatus::confirmed);
    }
    QCoro::Task<void> reject(qint64 id, QString reviewedBy)
    {
        return review(id, std::move(reviewedBy), HolidayStatus::rejected);
    }
};
