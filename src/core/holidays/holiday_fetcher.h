// Reads public holidays and the subdivisions (regions, states, cantons) of a
// country from the two public holiday services: OpenHolidays first, Nager.Date
// when OpenHolidays gives nothing. Nothing here throws: a failure ends as the
// result's error text (fetch) or as an empty list (subdivisions).
//
// Every request waits at most 10 s on the fetcher's Clock. The fetcher keeps
// no state between calls; a call copies what it needs before it first waits,
// so the fetcher may go away while a call runs on.
#pragma once

#include "core/database/tables/database_tables.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class Clock;
class HttpClient;

// One holiday as a service delivered it.
struct FetchedHoliday {
    // The holiday's calendar date (stored as its local midnight).
    QDate date;
    // The name as delivered, untrimmed.
    QString name;
    HolidaySource source = HolidaySource::openHolidays;
    // The subdivision the holiday was asked for, for regional holidays only.
    std::optional<QString> subdivisionCode;

    bool operator==(const FetchedHoliday &) const = default;
};

struct HolidayFetchResult {
    // Empty when there is an error.
    QList<FetchedHoliday> holidays;
    // None on success.
    std::optional<QString> error;

    bool operator==(const HolidayFetchResult &) const = default;
};

struct HolidaySubdivision {
    QString code;
    QString name;

    // Two subdivisions are the same when their codes are.
    bool operator==(const HolidaySubdivision &other) const { return code == other.code; }
};

class HolidayFetcher {
public:
    // The longest wait for one answer.
    static constexpr qint64 kTimeoutMs = 10000;

    // Over the two services' base addresses of the build settings
    // (VANTORO_OPEN_HOLIDAYS_BASE_URL, VANTORO_NAGER_BASE_URL), an HTTP
    // client of its own and the process-wide Clock.
    HolidayFetcher();
    // Over the given base addresses; an absent client or clock stands for a
    // client of its own and the process-wide Clock. The clock must outlive
    // every call.
    HolidayFetcher(QString openHolidaysBaseUrl, QString nagerBaseUrl, std::shared_ptr<HttpClient> http = {},
                   Clock *clock = nullptr);
    virtual ~HolidayFetcher();

    // The holidays of the country (two ASCII letters, any case, blanks
    // around ignored) and year, of one subdivision too when a non-empty code
    // is given. A country of another shape makes no request: its error names
    // the OpenHolidays host.
    virtual QCoro::Task<HolidayFetchResult> fetch(QString countryCode, std::optional<QString> subdivisionCode,
                                                  int year);
    // The subdivisions of the country, possibly none; none for a country
    // that is not two ASCII letters.
    virtual QCoro::Task<QList<HolidaySubdivision>> subdivisions(QString countryCode);

    const QString &openHolidaysBaseUrl() const { return m_openHolidaysBaseUrl; }
    const QString &nagerBaseUrl() const { return m_nagerBaseUrl; }

private:
    QString m_openHolidaysBaseUrl;
    QString m_nagerBaseUrl;
    std::shared_ptr<HttpClient> m_http;
    Clock *m_clock;
};
