// The time of clock-ins and clock-outs: asked of public time services before
// the device clock is trusted, so that moving the phone's clock does not move
// a shift. First a CDN trace page (its "ts=" line), then a time API (its JSON
// date and time in UTC), each try bounded by 4 s on the program's Clock; the
// device clock when both fail. The answer tells which source it came from, so
// a shift recorded at device time can be told in the diagnostic log.
#pragma once

#include "core/cloud/http_client.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

enum class NetworkTimeSource { cdnTrace, timeApi, deviceClock };

// The source as the diagnostic log names it (Italian, not localised).
QString networkTimeSourceLogName(NetworkTimeSource source);

struct NetworkTime {
    // Local time.
    QDateTime dateTime;
    NetworkTimeSource source = NetworkTimeSource::deviceClock;
};

class NetworkTimeService {
public:
    virtual ~NetworkTimeService() = default;
    // The current local date-time; never fails.
    virtual QCoro::Task<NetworkTime> now() = 0;
};

// The service over HTTP.
class HttpNetworkTimeService final : public NetworkTimeService {
public:
    // One GET with a time limit; any HTTP status is an answer, a request
    // without one fails.
    using Fetch = std::function<QCoro::Task<HttpResponse>(QUrl url, std::chrono::milliseconds timeout)>;

    static constexpr qint64 kTryLimitMs = 4000;
    static inline const QString kTracePath = QStringLiteral("/cdn-cgi/trace");
    static inline const QString kTimeApiPathAndQuery = QStringLiteral("/api/time/current/zone?timeZone=UTC");

    // The root addresses of the two sources (without the paths above). Without
    // a fetch the service makes its requests with an HttpClient of its own.
    HttpNetworkTimeService(QString traceBaseUrl, QString timeApiBaseUrl, Fetch fetch = {});
    // From the build settings.
    static std::shared_ptr<HttpNetworkTimeService> fromBuildSettings();

    QCoro::Task<NetworkTime> now() override;

    QUrl traceUrl() const { return m_traceUrl; }
    QUrl timeApiUrl() const { return m_timeApiUrl; }

    // The UTC instant of the first line "ts=<digits>" (a fraction after the
    // digits is dropped); none without one or beyond the date-time range.
    static std::optional<QDateTime> parseTrace(const QByteArray &body);
    // The UTC date-time of the integer members "year", "month", "day",
    // "hour", "minute" and "seconds"; none when one is missing or the body is
    // no JSON object or no valid date-time; throws std::runtime_error when a
    // member has another type.
    static std::optional<QDateTime> parseTimeApi(const QByteArray &body);

private:
    QUrl m_traceUrl;
    QUrl m_timeApiUrl;
    Fetch m_fetch;
};
