// Network time answers from the stand-in's clock.
#include "network_time.h"

#include <QDateTime>
#include <QJsonObject>
#include <QLocale>

#include <chrono>
#include <cstdio>

namespace devbackend::network_time {

namespace {

// Now on the stand-in's clock: whole seconds and the milliseconds within them.
struct Now {
    std::int64_t seconds = 0;
    // Ranges from 0 to 999, which trace() relies on for its three-digit fraction.
    int milliseconds = 0;
};

// The seconds come from the ServerClock, but the milliseconds are the fraction of the real system
// clock, so the fraction keeps running whatever second the ServerClock reports.
Now now(const ServerClock &clock)
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    // Of 1700000000123 ms since the epoch, the remainder 123 is kept.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count() % 1000;
    return {clock.nowSeconds(), static_cast<int>(ms)};
}

} // namespace

HttpReply trace(const ServerClock &clock)
{
    const Now t = now(clock);
    char ts[48];
    // The fraction needs its leading zeros: 7 ms must print as ".007", because ".7" would read as
    // 700 ms.
    std::snprintf(ts, sizeof ts, "%lld.%03d", static_cast<long long>(t.seconds), t.milliseconds);
    HttpReply reply;
    reply.status = 200;
    reply.contentType = "text/plain";
    reply.body =
        "fl=000f0\nh=127.0.0.1\nip=127.0.0.1\nts=" + std::string(ts) +
        "\nvisit_scheme=http\nuag=vantoro\ncolo=LOC\nhttp=http/1.1\nloc=IT\ntls=off\nsni=off\nwarp=off\n";
    return reply;
}

HttpReply currentZone(const ServerClock &clock, const QueryParams &params)
{
    // The comparison is exact, so "utc" is refused too, as is a request without the parameter,
    // which reads as empty text.
    if (queryValue(params, "timeZone") != "UTC") {
        HttpReply reply;
        reply.status = 400;
        reply.contentType = "text/plain";
        reply.body = "Invalid Timezone";
        return reply;
    }
    const Now t = now(clock);
    // Every field below derives from this single reading, so the numbers and the formatted texts
    // cannot disagree, even when the request falls on the turn of a second or of a day.
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(t.seconds, Qt::UTC).addMSecs(t.milliseconds);
    const QDate date = utc.date();
    const QTime time = utc.time();
    return jsonReply(200, QJsonObject{
                              {"year", date.year()},
                              {"month", date.month()},
                              {"day", date.day()},
                              {"hour", time.hour()},
                              {"minute", time.minute()},
                              {"seconds", time.second()},
                              {"milliSeconds", time.msec()},
                              {"dateTime", utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))},
                              {"date", utc.toString(QStringLiteral("MM/dd/yyyy"))},
                              {"time", utc.toString(QStringLiteral("HH:mm"))},
                              {"timeZone", "UTC"},
                              {"dayOfWeek", QLocale::c().dayName(date.dayOfWeek())},
                              {"dstActive", false},
                          });
}

} // namespace devbackend::network_time
