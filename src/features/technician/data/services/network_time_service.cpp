// Network time from the CDN trace page and the time API.
#include "features/technician/data/services/network_time_service.h"

#include "build_settings.h"
#include "core/cloud/time_limit.h"
#include "platform/clock.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

#include <array>
#include <cmath>
#include <stdexcept>

namespace {

// An instant before year 1 or after 9999 is no time any source means.
constexpr qint64 kMaxEpochSeconds = 253402300799; // 9999-12-31T23:59:59Z

// Trailing slashes are dropped, so that host and host// both become host; pathAndQuery must bring
// its own leading slash.
QUrl sourceUrl(const QString &base, const QString &pathAndQuery)
{
    QString root = base.trimmed();
    while (root.endsWith(QLatin1Char('/'))) {
        root.chop(1);
    }
    return QUrl(root + pathAndQuery);
}

using ParseBody = std::optional<QDateTime> (*)(const QByteArray &);

// One try: the time of a 200 answer, none for any other outcome (another
// status, no answer, an unreadable body).
QCoro::Task<std::optional<QDateTime>> tryOnce(HttpNetworkTimeService::Fetch fetch, QUrl url, ParseBody parse)
{
    QCoro::Task<HttpResponse> request =
        fetch(url, std::chrono::milliseconds(HttpNetworkTimeService::kTryLimitMs));
    const HttpResponse response = co_await std::move(request);
    if (response.status != 200) {
        co_return std::nullopt;
    }
    co_return parse(response.body);
}

// The try bounded by the limit; any failure gives none.
QCoro::Task<std::optional<QDateTime>> boundedTry(HttpNetworkTimeService::Fetch fetch, QUrl url,
                                                 ParseBody parse)
{
    // The limit is applied twice: the fetch gets it as its timeout, and this wait is bounded by it
    // even if the fetch does not keep to it.
    QCoro::Task<TimeLimited<std::optional<QDateTime>>> bounded =
        withTimeLimit(tryOnce(std::move(fetch), std::move(url), parse), HttpNetworkTimeService::kTryLimitMs,
                      Clock::instance());
    const TimeLimited<std::optional<QDateTime>> outcome = co_await std::move(bounded);
    // Two layers: the outer optional is empty when the try brought no result at all, the inner one
    // when it ended without a time.
    if (outcome.value && *outcome.value) {
        co_return **outcome.value;
    }
    co_return std::nullopt;
}

} // namespace

QString networkTimeSourceLogName(NetworkTimeSource source)
{
    switch (source) {
    case NetworkTimeSource::cdnTrace:
        return QStringLiteral("trace CDN");
    case NetworkTimeSource::timeApi:
        return QStringLiteral("API dell'ora");
    // Shares the return below with a value outside the list; without a default label a compiler
    // can warn when a source is added.
    case NetworkTimeSource::deviceClock:
        break;
    }
    return QStringLiteral("orologio del dispositivo");
}

HttpNetworkTimeService::HttpNetworkTimeService(QString traceBaseUrl, QString timeApiBaseUrl, Fetch fetch)
    : m_traceUrl(sourceUrl(traceBaseUrl, kTracePath)),
      m_timeApiUrl(sourceUrl(timeApiBaseUrl, kTimeApiPathAndQuery)), m_fetch(std::move(fetch))
{
    if (!m_fetch) {
        // The client lives as long as some fetch may still use it: a try that
        // outlived its limit keeps it until its request ends.
        auto client = std::make_shared<HttpClient>();
        // Captured by value: copies of m_fetch, such as the one now() makes, share this one
        // client.
        m_fetch = [client](QUrl url, std::chrono::milliseconds timeout) {
            HttpRequest request;
            request.url = std::move(url);
            request.timeout = timeout;
            return client->send(std::move(request));
        };
    }
}

std::shared_ptr<HttpNetworkTimeService> HttpNetworkTimeService::fromBuildSettings()
{
    return std::make_shared<HttpNetworkTimeService>(BuildSettings::timeTraceBaseUrl(),
                                                    BuildSettings::timeApiBaseUrl());
}

// Asks the sources in turn, not together: trace page, time API, then the device clock. The second
// request is made only when the first gave no time, so the fallback may come after two full
// limits. The source is returned with the time, so the caller can tell which one answered.
QCoro::Task<NetworkTime> HttpNetworkTimeService::now()
{
    // Copied before the first wait: the service need not outlive the call.
    const Fetch fetch = m_fetch;
    const QUrl timeApiUrl = m_timeApiUrl;
    QCoro::Task<std::optional<QDateTime>> traceTry = boundedTry(fetch, m_traceUrl, &parseTrace);
    const std::optional<QDateTime> fromTrace = co_await std::move(traceTry);
    if (fromTrace) {
        co_return NetworkTime{fromTrace->toLocalTime(), NetworkTimeSource::cdnTrace};
    }
    QCoro::Task<std::optional<QDateTime>> apiTry = boundedTry(fetch, timeApiUrl, &parseTimeApi);
    const std::optional<QDateTime> fromApi = co_await std::move(apiTry);
    if (fromApi) {
        co_return NetworkTime{fromApi->toLocalTime(), NetworkTimeSource::timeApi};
    }
    co_return NetworkTime{Clock::instance().now().toLocalTime(), NetworkTimeSource::deviceClock};
}

// Takes the first ts= line with a digit directly after it and drops the fraction:
// ts=1700000000.123 gives 1700000000, that is 2023-11-14 22:13:20 UTC.
std::optional<QDateTime> HttpNetworkTimeService::parseTrace(const QByteArray &body)
{
    for (QByteArray line : body.split('\n')) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        if (!line.startsWith("ts=")) {
            continue;
        }
        // 3 is the length of ts=; if end stays there, no digit follows, and the search goes on
        // with the next line.
        qsizetype end = 3;
        while (end < line.size() && line.at(end) >= '0' && line.at(end) <= '9') {
            ++end;
        }
        if (end == 3) {
            continue;
        }
        const QByteArray digits = line.mid(3, end - 3);
        bool ok = false;
        const qint64 seconds = digits.toLongLong(&ok);
        // A number too long for 64 bits clears ok. 253402300799 still passes and 253402300800
        // gives none; a negative cannot occur, as only digits were taken.
        if (!ok || seconds > kMaxEpochSeconds) {
            return std::nullopt;
        }
        return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
    }
    return std::nullopt;
}

std::optional<QDateTime> HttpNetworkTimeService::parseTimeApi(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    // The order is fixed by the use below: parts[0] to parts[2] make the date, parts[3] to
    // parts[5] the time.
    static const std::array<const char *, 6> names{"year", "month", "day", "hour", "minute", "seconds"};
    std::array<int, 6> parts{};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const QJsonValue member = object.value(QLatin1String(names[i]));
        // A missing member gives none, but a JSON null is not undefined: it goes on to the number
        // check and throws.
        if (member.isUndefined()) {
            return std::nullopt;
        }
        const double number = member.toDouble(std::nan(""));
        // 12.0 passes, while 12.5 and the text "12" throw. The bound of a million keeps the cast
        // to int within range.
        if (!member.isDouble() || std::floor(number) != number || std::abs(number) > 1e6) {
            throw std::runtime_error(std::string("time API member \"") + names[i] + "\" is not an integer");
        }
        parts[i] = static_cast<int>(number);
    }
    const QDateTime utc(QDate(parts[0], parts[1], parts[2]), QTime(parts[3], parts[4], parts[5]), Qt::UTC);
    // The parts may all be integers and the date still not exist, such as 30 February; that gives
    // none.
    if (!utc.isValid()) {
        return std::nullopt;
    }
    return utc;
}
