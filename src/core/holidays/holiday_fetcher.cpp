// The two public holiday services: requests, the 10 s limit, and the reading
// of their answers.
#include "core/holidays/holiday_fetcher.h"

#include "build_settings.h"
#include "core/cloud/error_description.h"
#include "core/cloud/http_client.h"
#include "core/cloud/time_limit.h"
#include "platform/clock.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSet>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <chrono>
#include <functional>
#include <stdexcept>

namespace {

// Stands in when a service gives a holiday no usable name, so that a dated entry is kept instead
// of dropped.
const QString kFallbackName = QStringLiteral("Festività");

// What a request needs; copied into each call so that the fetcher may go away
// while the call waits.
struct Services {
    QString openHolidaysBaseUrl;
    QString nagerBaseUrl;
    // Shared ownership keeps the client alive for a running call, whereas the clock below is only
    // borrowed.
    std::shared_ptr<HttpClient> http;
    Clock *clock = nullptr;
};

// A body that is not what the service is expected to answer.
class UnexpectedAnswer : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The country code in upper case when it is two ASCII letters (blanks around
// it ignored), else none: such a code never enters an address.
std::optional<QString> countryOf(const QString &countryCode)
{
    // Upper case comes before the letter check, so " it " passes as "IT", while "I1" and "ITA" are
    // refused.
    const QString code = countryCode.trimmed().toUpper();
    if (code.size() != 2) {
        return std::nullopt;
    }
    for (const QChar c : code) {
        if (c < QLatin1Char('A') || c > QLatin1Char('Z')) {
            return std::nullopt;
        }
    }
    return code;
}

// The base address with path segments added after its own path.
QUrl urlUnder(const QString &baseUrl, const QString &path)
{
    QUrl url(baseUrl);
    QString basePath = url.path();
    // Trailing slashes go because path brings its own leading one: a base path of "/api/" and
    // "/Subdivisions" join as "/api/Subdivisions", without a double slash.
    while (basePath.endsWith(QLatin1Char('/'))) {
        basePath.chop(1);
    }
    url.setPath(basePath + path);
    return url;
}

QString hostOf(const QString &baseUrl)
{
    // The same host text that readUrl puts before its errors, so a refused country code reads like
    // any other failure.
    return QUrl(baseUrl).host();
}

// QUrlQuery leaves '+' as it is, which servers read as a blank.
QString queryValue(const QString &value)
{
    QString encoded = value;
    // The percent sign must be escaped first; the other way round, the "%2B" made from a plus
    // would itself become "%252B".
    return encoded.replace(QLatin1Char('%'), QStringLiteral("%25"))
        .replace(QLatin1Char('+'), QStringLiteral("%2B"));
}

QUrl withQuery(QUrl url, const QList<QPair<QString, QString>> &items)
{
    QUrlQuery query;
    for (const auto &[key, value] : items) {
        query.addQueryItem(key, queryValue(value));
    }
    url.setQuery(query);
    return url;
}

QUrl openHolidaysUrl(const Services &services, const QString &path, const QString &country,
                     QList<QPair<QString, QString>> more = {})
{
    // The country code doubles as the language code, so "IT" asks for Italian names. A country
    // whose language has another code gets whatever the service answers to that.
    QList<QPair<QString, QString>> items = {{QStringLiteral("countryIsoCode"), country},
                                            {QStringLiteral("languageIsoCode"), country}};
    items += more;
    return withQuery(urlUnder(services.openHolidaysBaseUrl, path), items);
}

QUrl nagerUrl(const Services &services, const QString &country, int year)
{
    // Both segments are checked: four or so digits and two letters.
    return urlUnder(services.nagerBaseUrl,
                    QStringLiteral("/api/v3/PublicHolidays/%1/%2").arg(QString::number(year), country));
}

// A service's answer read by parse.
template <typename T> struct ReadOutcome {
    // Stays default-constructed unless the body was read completely, so callers may test it for
    // emptiness without looking at error first.
    T value{};
    // "<host>: HTTP <status>" or "<host>: <failure>"; none when read.
    std::optional<QString> error;
    // The request failed or its body was unusable (not a status answer).
    bool failed = false;
};

// Throws for a body that is not a JSON array; readUrl catches this and turns it into an error
// text. An empty array is a valid answer and passes.
QJsonArray arrayOf(const QByteArray &body)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        throw UnexpectedAnswer(
            QStringLiteral("invalid JSON: %1").arg(parseError.errorString()).toStdString());
    }
    if (!document.isArray()) {
        throw UnexpectedAnswer("the answer is not a JSON array");
    }
    return document.array();
}

// GET of url within the time limit; status 200 hands the body to parse.
// failureLine gives the diagnostic line of a failure from host and text.
template <typename T>
QCoro::Task<ReadOutcome<T>> readUrl(Services services, QUrl url, std::function<T(const QJsonArray &)> parse,
                                    std::function<QString(const QString &, const QString &)> failureLine)
{
    // All parameters are taken by value because the coroutine may outlive the caller's arguments.
    // There are three ways out: a parsed value, a status error, or a failure that is logged and
    // reported at the end.
    const QString host = url.host();
    ReadOutcome<T> outcome;
    std::exception_ptr failure;
    QString failureMessage;
    try {
        // The client receives the same limit as the wrapper below; the wrapper measures it on the
        // fetcher's own clock.
        QCoro::Task<HttpResponse> request =
            services.http->get(url, std::chrono::milliseconds(HolidayFetcher::kTimeoutMs));
        TimeLimited<HttpResponse> answer =
            co_await withTimeLimit(std::move(request), HolidayFetcher::kTimeoutMs, *services.clock);
        // A timeout sets only the message and leaves failure null, so the errorText step further
        // down does not overwrite it.
        if (answer.timedOut) {
            failureMessage = QStringLiteral("no answer within %1 s").arg(HolidayFetcher::kTimeoutMs / 1000);
        } else if (answer.error) {
            failure = answer.error;
        } else if (answer.value->status != 200) {
            // A status other than 200 is an answer, not a failed request: it returns at once with
            // failed still false and without a diagnostic line.
            outcome.error = QStringLiteral("%1: HTTP %2").arg(host).arg(answer.value->status);
            co_return outcome;
        } else {
            // Decoded as UTF-8 by the JSON reader.
            outcome.value = parse(arrayOf(answer.value->body));
            co_return outcome;
        }
    } catch (...) {
        // Catches what the request threw as well as what arrayOf or parse threw, so bad JSON and a
        // broken connection end the same way.
        failure = std::current_exception();
    }
    if (failure) {
        failureMessage = errorText(failure);
    }
    qDebug().noquote() << failureLine(host, failureMessage);
    outcome.value = T{};
    outcome.error = host + QStringLiteral(": ") + failureMessage;
    outcome.failed = true;
    co_return outcome;
}

QString holidayFailureLine(const QString &host, const QString &failure)
{
    // Both texts go into one arg call, so a percent sequence inside the host or the failure text
    // is not taken for a placeholder.
    return QStringLiteral("[Festività] %1 non utilizzabile: %2").arg(host, failure);
}

QString subdivisionFailureLine(const QString &host, const QString &failure)
{
    return QStringLiteral("[Festività] sottodivisioni da %1 non utilizzabili: %2").arg(host, failure);
}

QDate dateOf(const QJsonValue &value)
{
    // A value that is not a string reads as empty text and yields an invalid date. Both holiday
    // parsers skip such an entry, and the rest of the list survives.
    const QString text = value.toString();
    QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid()) {
        date = QDateTime::fromString(text, Qt::ISODate).date();
    }
    return date;
}

bool isUsableText(const QJsonValue &value)
{
    return value.isString() && !value.toString().trimmed().isEmpty();
}

// The first text of an OpenHolidays name list when it is not blank, untrimmed.
std::optional<QString> firstNameText(const QJsonValue &names)
{
    // A missing or wrongly typed list reads as empty. Only the first entry is considered: if its
    // text is blank, later entries are not tried and the caller uses its own fallback.
    const QJsonArray list = names.toArray();
    if (list.isEmpty()) {
        return std::nullopt;
    }
    const QJsonValue text = list.first().toObject().value(QLatin1String("text"));
    if (!isUsableText(text)) {
        return std::nullopt;
    }
    return text.toString();
}

QList<FetchedHoliday> openHolidaysOf(const QJsonArray &entries, const std::optional<QString> &subdivisionCode)
{
    QList<FetchedHoliday> holidays;
    for (const QJsonValue &entry : entries) {
        const QJsonObject object = entry.toObject();
        const QDate date = dateOf(object.value(QLatin1String("startDate")));
        if (!date.isValid()) {
            continue;
        }
        FetchedHoliday holiday;
        holiday.date = date;
        holiday.name = firstNameText(object.value(QLatin1String("name"))).value_or(kFallbackName);
        holiday.source = HolidaySource::openHolidays;
        const QJsonValue nationwide = object.value(QLatin1String("nationwide"));
        // Only an explicit false makes the holiday regional. A missing or non-boolean flag counts
        // as nationwide, and the entry then carries no subdivision code.
        if (nationwide.isBool() && !nationwide.toBool()) {
            holiday.subdivisionCode = subdivisionCode;
        }
        holidays << holiday;
    }
    return holidays;
}

QList<FetchedHoliday> nagerHolidaysOf(const QJsonArray &entries,
                                      const std::optional<QString> &subdivisionCode)
{
    // An empty code means the same as none: no region was asked for.
    const bool regionAsked = subdivisionCode && !subdivisionCode->isEmpty();
    QList<FetchedHoliday> holidays;
    for (const QJsonValue &entry : entries) {
        const QJsonObject object = entry.toObject();
        const QDate date = dateOf(object.value(QLatin1String("date")));
        if (!date.isValid()) {
            continue;
        }
        const QJsonValue counties = object.value(QLatin1String("counties"));
        // A non-empty county list restricts the holiday to those regions. With ["DE-BY"] the entry
        // is kept when "DE-BY" was asked for and skipped for "DE-BE" or for no region. Testing
        // regionAsked first also guards the dereference of subdivisionCode.
        if (counties.isArray() && !counties.toArray().isEmpty()) {
            if (!regionAsked || !counties.toArray().contains(QJsonValue(*subdivisionCode))) {
                continue;
            }
        }
        FetchedHoliday holiday;
        holiday.date = date;
        const QJsonValue localName = object.value(QLatin1String("localName"));
        const QJsonValue name = object.value(QLatin1String("name"));
        // The local name wins over the general one, and a blank or non-text value counts as
        // missing in both places.
        holiday.name = isUsableText(localName) ? localName.toString()
                       : isUsableText(name)    ? name.toString()
                                               : kFallbackName;
        holiday.source = HolidaySource::nager;
        if (counties.isArray()) {
            holiday.subdivisionCode = subdivisionCode;
        }
        holidays << holiday;
    }
    return holidays;
}

QList<HolidaySubdivision> openHolidaysSubdivisionsOf(const QJsonArray &entries)
{
    QList<HolidaySubdivision> subdivisions;
    for (const QJsonValue &entry : entries) {
        const QJsonObject object = entry.toObject();
        QJsonValue code = object.value(QLatin1String("code"));
        // "code" is preferred and "isoCode" steps in when it is missing, empty or not text. An
        // entry with neither is dropped, since subdivisions are compared by code.
        if (!code.isString() || code.toString().isEmpty()) {
            code = object.value(QLatin1String("isoCode"));
        }
        if (!code.isString() || code.toString().isEmpty()) {
            continue;
        }
        const QString codeText = code.toString();
        subdivisions << HolidaySubdivision{
            codeText, firstNameText(object.value(QLatin1String("name"))).value_or(codeText)};
    }
    // Names compare by character code, not by the rules of a language, so accented initials sort
    // after Z. Equal names keep the order of the service.
    std::stable_sort(
        subdivisions.begin(), subdivisions.end(),
        [](const HolidaySubdivision &a, const HolidaySubdivision &b) { return a.name < b.name; });
    return subdivisions;
}

QList<HolidaySubdivision> nagerSubdivisionsOf(const QJsonArray &entries)
{
    // Regions are gathered from the county lists of a year's holidays, so a region that no holiday
    // of that year names does not appear. A code found under several holidays is taken once.
    QStringList codes;
    for (const QJsonValue &entry : entries) {
        for (const QJsonValue &county : entry.toObject().value(QLatin1String("counties")).toArray()) {
            if (county.isString() && !county.toString().isEmpty() && !codes.contains(county.toString())) {
                codes << county.toString();
            }
        }
    }
    std::sort(codes.begin(), codes.end());
    QList<HolidaySubdivision> subdivisions;
    for (const QString &code : codes) {
        // County lists carry codes only, so the code also serves as the name.
        subdivisions << HolidaySubdivision{code, code};
    }
    return subdivisions;
}

QCoro::Task<HolidayFetchResult> fetchFrom(Services services, QString country,
                                          std::optional<QString> subdivisionCode, int year)
{
    // Padded to four digits to form a valid ISO date: year 987 becomes "0987". The range covers
    // the whole year, for 2024 from 2024-01-01 to 2024-12-31.
    const QString yearText = QString::number(year).rightJustified(4, QLatin1Char('0'));
    QList<QPair<QString, QString>> more = {{QStringLiteral("validFrom"), yearText + QStringLiteral("-01-01")},
                                           {QStringLiteral("validTo"), yearText + QStringLiteral("-12-31")}};
    if (subdivisionCode && !subdivisionCode->isEmpty()) {
        more.append({QStringLiteral("subdivisionCode"), *subdivisionCode});
    }
    const std::function<QList<FetchedHoliday>(const QJsonArray &)> parseOpen =
        [subdivisionCode](const QJsonArray &entries) { return openHolidaysOf(entries, subdivisionCode); };
    const ReadOutcome<QList<FetchedHoliday>> open = co_await readUrl<QList<FetchedHoliday>>(
        services, openHolidaysUrl(services, QStringLiteral("/PublicHolidays"), country, more), parseOpen,
        holidayFailureLine);
    // An empty list without an error is not accepted here either; it leads on to the second
    // service just as a failure does.
    if (!open.error && !open.value.isEmpty()) {
        co_return HolidayFetchResult{open.value, std::nullopt};
    }
    const std::function<QList<FetchedHoliday>(const QJsonArray &)> parseNager =
        [subdivisionCode](const QJsonArray &entries) { return nagerHolidaysOf(entries, subdivisionCode); };
    const ReadOutcome<QList<FetchedHoliday>> nager = co_await readUrl<QList<FetchedHoliday>>(
        services, nagerUrl(services, country, year), parseNager, holidayFailureLine);
    // Here an empty list does count as success, even when the first service failed: the caller
    // then gets no holidays and no error.
    if (!nager.error) {
        co_return HolidayFetchResult{nager.value, std::nullopt};
    }
    // Reached only when the second service failed. The first service's error is preferred; if that
    // service had answered with an empty list, there is only the second one's error to report.
    co_return HolidayFetchResult{{}, open.error ? open.error : nager.error};
}

QCoro::Task<QList<HolidaySubdivision>> subdivisionsFrom(Services services, QString country)
{
    const std::function<QList<HolidaySubdivision>(const QJsonArray &)> parseOpen = openHolidaysSubdivisionsOf;
    const ReadOutcome<QList<HolidaySubdivision>> open = co_await readUrl<QList<HolidaySubdivision>>(
        services, openHolidaysUrl(services, QStringLiteral("/Subdivisions"), country), parseOpen,
        subdivisionFailureLine);
    // Testing the value alone is enough, because every failed read leaves it empty.
    if (!open.value.isEmpty()) {
        co_return open.value;
    }
    const std::function<QList<HolidaySubdivision>(const QJsonArray &)> parseNager = nagerSubdivisionsOf;
    const ReadOutcome<QList<HolidaySubdivision>> nager = co_await readUrl<QList<HolidaySubdivision>>(
        services, nagerUrl(services, country, services.clock->now().date().year()), parseNager,
        subdivisionFailureLine);
    // Empty also when both services failed, so a caller cannot tell that from a country without
    // subdivisions.
    co_return nager.value;
}

} // namespace

HolidayFetcher::HolidayFetcher()
    : HolidayFetcher(BuildSettings::openHolidaysBaseUrl(), BuildSettings::nagerBaseUrl())
{
}

HolidayFetcher::HolidayFetcher(QString openHolidaysBaseUrl, QString nagerBaseUrl,
                               std::shared_ptr<HttpClient> http, Clock *clock)
    : m_openHolidaysBaseUrl(std::move(openHolidaysBaseUrl)), m_nagerBaseUrl(std::move(nagerBaseUrl)),
      m_http(http ? std::move(http) : std::make_shared<HttpClient>()),
      m_clock(clock ? clock : &Clock::instance())
{
}

HolidayFetcher::~HolidayFetcher() = default;

QCoro::Task<HolidayFetchResult> HolidayFetcher::fetch(QString countryCode,
                                                      std::optional<QString> subdivisionCode, int year)
{
    // Copied before the first wait; from here on the call does not touch the fetcher's members, so
    // destroying the fetcher leaves it unharmed.
    const Services services{m_openHolidaysBaseUrl, m_nagerBaseUrl, m_http, m_clock};
    const std::optional<QString> country = countryOf(countryCode);
    if (!country) {
        // Returns before any address is built, so an unchecked code never becomes part of a path
        // or query.
        co_return HolidayFetchResult{
            {}, hostOf(services.openHolidaysBaseUrl) + QStringLiteral(": not a two-letter country code")};
    }
    std::optional<QString> subdivision = subdivisionCode;
    co_return co_await fetchFrom(services, *country, std::move(subdivision), year);
}

QCoro::Task<QList<HolidaySubdivision>> HolidayFetcher::subdivisions(QString countryCode)
{
    const Services services{m_openHolidaysBaseUrl, m_nagerBaseUrl, m_http, m_clock};
    const std::optional<QString> country = countryOf(countryCode);
    if (!country) {
        // This result has no error field, so a malformed country code looks the same as a country
        // without subdivisions.
        co_return QList<HolidaySubdivision>{};
    }
    co_return co_await subdivisionsFrom(services, *country);
}
