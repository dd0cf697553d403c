/*
 * Turns downloaded public holidays into proposals in the local table and records the decisions
 * taken on them. A refresh indexes the company's stored rows by matching key, looks up each
 * fetched holiday there, and goes through a transaction to insert the ones it does not find. Rows
 * still proposed get their download details renewed; decided rows are left alone. A new proposal
 * and a decision are each stored first and then handed to the cloud push, while a renewed proposal
 * is not pushed from here.
 */
#include "core/holidays/holiday_repository_impl.h"

#include "core/cloud/cloud_sync_service.h"
#include "core/cloud/cloud_write_steps.h"
#include "core/database/app_database.h"
#include "core/holidays/holiday_row_id.h"
#include "platform/clock.h"

#include <QHash>
#include <QSet>

namespace {

// Inside a transaction: the stored row with the holiday's id, or with its
// company, date and name, if there is one; else inserts the holiday as a
// proposal and answers none.
QCoro::Task<std::optional<CompanyHoliday>> insertProposalIfFree(DatabaseOps &tx, QString companyCode,
                                                                QString country, FetchedHoliday holiday)
{
    // Built from the name exactly as fetched, unlike the matching key, which trims and lower-cases
    // it.
    const qint64 id = holidayRowId(companyCode, holiday.date, holiday.name);
    // Midnight local time: the query below compares the whole timestamp, so a row stored with
    // another time of day would match by id only.
    const QDateTime date(holiday.date, QTime(0, 0));
    const CompanyHolidaysTable t;
    auto query = tx.select(t);
    query.where(t.id.equals(id) ||
                (t.companyCode.equals(companyCode) && t.date.equals(date) && t.name.equals(holiday.name)));
    const QList<CompanyHoliday> stored = co_await query.get();
    if (!stored.isEmpty()) {
        // The query has no order, so if one row matches by id and another by date and name, either
        // may be the one answered.
        co_return stored.first();
    }
    CompanyHolidaysCompanion row;
    row.id = id;
    row.companyCode = companyCode;
    row.date = date;
    row.name = holiday.name;
    row.status = HolidayStatus::proposed;
    row.source = holiday.source;
    row.countryCode = country;
    row.subdivisionCode = holiday.subdivisionCode;
    row.fetchedAt = std::optional<QDateTime>(Clock::instance().now());
    co_await tx.insert(row);
    co_return std::nullopt;
}

} // namespace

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
    // For 6 January 2025 and " Epifania " this gives "2025-1-6|epifania". The name is filled in
    // last, so a "%1" inside it is not taken for a placeholder.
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
    // Holds the repository while the query is suspended, even if the caller drops its own pointer
    // meanwhile.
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

QCoro::Task<HolidaySyncOutcome> HolidayRepositoryImpl::refresh(QString companyCode, QString countryCode,
                                                               std::optional<QString> subdivisionCode,
                                                               QList<int> years)
{
    const auto self = shared_from_this();
    // " it " becomes "IT", the form used both for the download and in the stored rows.
    const QString country = countryCode.trimmed().toUpper();
    const QList<CompanyHoliday> rows = co_await all(companyCode);
    // A later row with the same key replaces an earlier one.
    QHash<QString, CompanyHoliday> byKey;
    for (const CompanyHoliday &row : rows) {
        byKey.insert(holidayMatchingKey(row.date.date(), row.name), row);
    }
    // Keys the services listed in this run, for known and new holidays alike; the count of
    // vanished ones at the end relies on it.
    QSet<QString> seen;
    int added = 0;
    std::optional<QString> firstError;
    for (const int year : years) {
        const HolidayFetchResult result = co_await _fetcher->fetch(country, subdivisionCode, year);
        if (result.error) {
            // One failed year does not stop the others; only the first error is kept for the
            // outcome.
            if (!firstError) {
                firstError = result.error;
            }
            continue;
        }
        for (const FetchedHoliday &holiday : result.holidays) {
            const QString key = holidayMatchingKey(holiday.date, holiday.name);
            seen.insert(key);
            std::optional<CompanyHoliday> known;
            if (const auto found = byKey.constFind(key); found != byKey.constEnd()) {
                known = *found;
            } else {
                // Stored meanwhile (a pull, an overlapping refresh) or already
                // here under the same id: then it is known, not a new proposal.
                QCoro::Task<std::optional<CompanyHoliday>> proposing =
                    _database->transaction([companyCode, country, holiday](DatabaseOps &tx) {
                        return insertProposalIfFree(tx, companyCode, country, holiday);
                    });
                known = co_await std::move(proposing);
                if (!known) {
                    const qint64 id = holidayRowId(companyCode, holiday.date, holiday.name);
                    const CompanyHolidaysTable t;
                    // Reads the new row back into the map, so that a second listing of the same
                    // holiday in this run (in another year's answer, or twice in one) finds it and
                    // is not counted as added again.
                    std::optional<CompanyHoliday> inserted =
                        co_await _database->select(t).where(t.id.equals(id)).getSingleOrNull();
                    if (inserted) {
                        byKey.insert(key, *inserted);
                    }
                    _pushToCloud(id);
                    ++added;
                    continue;
                }
                byKey.insert(key, *known);
            }
            // Only undecided rows take new download details. A confirmed or rejected row keeps its
            // decision and its other fields, so a rejected holiday is not proposed again while its
            // key still matches.
            if (known->status == HolidayStatus::proposed) {
                CompanyHolidaysCompanion update;
                update.source = holiday.source;
                update.countryCode = country;
                update.subdivisionCode = holiday.subdivisionCode;
                const QDateTime now = Clock::instance().now();
                update.fetchedAt = std::optional<QDateTime>(now);
                update.updatedAt = now;
                const CompanyHolidaysTable t;
                co_await _database->update(update, t.id.equals(known->id));
            }
        }
    }
    // Holidays can be called gone only when each year asked was fetched; after a failure the seen
    // keys are incomplete, and the failed year's rows would all look missing.
    if (!firstError) {
        int disappeared = 0;
        for (const CompanyHoliday &row : std::as_const(byKey)) {
            // Manual rows never came from the services, and years not asked for were not checked,
            // so neither count. With 2025 and 2026 asked, a confirmed fetched row of 2024 is
            // ignored, while one of 2025 whose key was not seen adds one. Nothing is deleted or
            // changed here.
            if (row.status == HolidayStatus::confirmed && row.source != HolidaySource::manual &&
                years.contains(row.date.date().year()) &&
                !seen.contains(holidayMatchingKey(row.date.date(), row.name))) {
                ++disappeared;
            }
        }
        co_return HolidaySyncOutcome{added, disappeared, std::nullopt};
    }
    // A partly failed run that stored something is reported as a success: if 2025 brings 3 new
    // rows and 2026 fails, the outcome is 3 added, 0 disappeared and no error. The error is passed
    // on only when nothing was added.
    if (added > 0) {
        co_return HolidaySyncOutcome{added, 0, std::nullopt};
    }
    co_return HolidaySyncOutcome{0, 0, firstError};
}

QCoro::Task<void> HolidayRepositoryImpl::review(qint64 id, QString reviewedBy, HolidayStatus status)
{
    const auto self = shared_from_this();
    const QDateTime now = Clock::instance().now();
    CompanyHolidaysCompanion update;
    update.status = status;
    update.reviewedAt = std::optional<QDateTime>(now);
    update.reviewedBy = std::optional<QString>(reviewedBy);
    update.updatedAt = now;
    const CompanyHolidaysTable t;
    // Stored before the push starts, because the push is given only the id and the database, not
    // the changed row.
    co_await _database->update(update, t.id.equals(id));
    _pushToCloud(id);
}

void HolidayRepositoryImpl::_pushToCloud(qint64 id)
{
    // The push closure captures this copy rather than the repository, so the service stays alive
    // for a push that outlasts the repository. Callers do not wait for the push, as nothing is
    // returned to await.
    const std::shared_ptr<CloudSyncService> cloud = _cloudSync;
    if (!cloud) {
        return;
    }
    office_sync::startPush<CompanyHolidaysTable>(
        _database, id, [cloud](CompanyHoliday row) { return cloud->pushCompanyHoliday(std::move(row)); });
}
