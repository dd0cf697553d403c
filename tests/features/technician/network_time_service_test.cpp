// Network time: reading the two sources' answers, their order, the 4-second
// limit of each try on the program's clock, and a real HTTP exchange.
#include "features/technician/data/services/network_time_service.h"

#include "core/cloud/async_completion.h"

#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/test_http_server.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

// Checks the time service at three levels: the two parsers on raw bodies, the fallback order with
// scripted answers, and one exchange with a local HTTP server. The scripted tests hand the service
// a fetch function that takes its answers from queues, so a test decides how each address behaves
// and sees in asked which ones were called. A fake clock stands for the device time and moves only
// when a test moves it, which lets the time limits be checked to the millisecond without waiting.
QDateTime utc(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

TEST(NetworkTimeServiceTest, ReadsTheTraceLine)
{
    // An empty time means that the body gives no usable time.
    struct Case {
        const char *body;
        std::optional<QDateTime> time;
    };
    // 1735732800 is 12:00:00 UTC on 1 January 2025. The key must stand at the very start of a
    // line, so both "tsx=" and " ts=" are passed over, and 253402300800, the first second of the
    // year 10000, is already refused.
    const Case cases[] = {
        {"fl=1\nh=x\nts=1735732800\nip=1.2.3.4\n", utc(2025, 1, 1, 12, 0, 0)},
        {"ts=1735732800.987654\n", utc(2025, 1, 1, 12, 0, 0)}, // the fraction is dropped
        {"fl=1\r\nts=1735732801\r\n", utc(2025, 1, 1, 12, 0, 1)},
        {"tsx=1\nts=abc\nts=1735732802\n", utc(2025, 1, 1, 12, 0, 2)}, // the first ts= line with digits
        {"fl=1\nh=x\n", std::nullopt},
        {"ts=\n", std::nullopt},
        {" ts=1735732800\n", std::nullopt},
        {"ts=99999999999999999999999\n", std::nullopt}, // beyond the date-time range
        {"ts=253402300800\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(HttpNetworkTimeService::parseTrace(c.body), c.time) << c.body;
    }
}

TEST(NetworkTimeServiceTest, ReadsTheTimeApiMembers)
{
    // The 456 milliseconds are dropped, just as the fraction is in the trace line.
    EXPECT_EQ(
        HttpNetworkTimeService::parseTimeApi(
            R"({"year":2025,"month":3,"day":30,"hour":1,"minute":2,"seconds":3,"milliSeconds":456,"timeZone":"UTC"})"),
        utc(2025, 3, 30, 1, 2, 3));
    // A missing member, no object, or no valid date gives none.
    for (const char *body : {R"({"year":2025,"month":3,"day":30,"hour":1,"minute":2})", "[1,2]", "not json",
                             R"({"year":2025,"month":13,"day":30,"hour":1,"minute":2,"seconds":3})"}) {
        // Month 13 has the right type but makes no valid date, so it counts as no answer and does
        // not throw.
        EXPECT_EQ(HttpNetworkTimeService::parseTimeApi(body), std::nullopt) << body;
    }
    // A member of another type fails the try.
    for (const char *body : {R"({"year":2025,"month":3,"day":30,"hour":1,"minute":2,"seconds":"3"})",
                             R"({"year":2025,"month":3,"day":30,"hour":1,"minute":2.5,"seconds":3})",
                             R"({"year":2025,"month":3,"day":30,"hour":null,"minute":2,"seconds":3})"}) {
        // A member that is present but null counts as a wrong type here, unlike a missing one,
        // which gives an empty result.
        EXPECT_THROW(HttpNetworkTimeService::parseTimeApi(body), std::runtime_error) << body;
    }
}

// A scripted fetch: per address, the answers in order (a status and body,
// a failure, or no answer until the test ends).
class ScriptedFetch {
public:
    // The field order matters because the tests fill it by position: {0, {}, true} is a failure
    // and {0, {}, false, true} hangs.
    struct Answer {
        int status = 200;
        QByteArray body;
        bool fails = false;
        bool hangs = false;
    };
    std::deque<Answer> trace;
    std::deque<Answer> api;
    QList<QUrl> asked;

    // The returned function keeps a pointer to this object, so the script must outlive the service
    // that uses it; the tests declare it first.
    HttpNetworkTimeService::Fetch fetch()
    {
        // The time limit passed in is ignored, so a hanging answer ends a try only if the service
        // itself gives up.
        return [this](QUrl url, std::chrono::milliseconds) {
            asked.append(url);
            std::deque<Answer> &answers = url.path() == QLatin1String("/cdn-cgi/trace") ? trace : api;
            // An empty queue answers as a failure, so a case can leave out a source that it
            // expects to be unreachable or not asked.
            Answer answer = answers.empty() ? Answer{0, {}, true} : answers.front();
            if (!answers.empty()) {
                answers.pop_front();
            }
            return respond(answer, m_hung);
        };
    }
    // Releases the answers still waiting, so their coroutines can run to an end and are not left
    // suspended.
    ~ScriptedFetch() { m_hung->finish(); }

private:
    // Static and with its arguments by value: the coroutine keeps its own copies and share of the
    // completion, and can still finish after the script is gone.
    static QCoro::Task<HttpResponse> respond(Answer answer, std::shared_ptr<AsyncCompletion> hung)
    {
        if (answer.hangs) {
            co_await hung->wait();
            throw NoAnswerError(NoAnswerError::Kind::NetworkFailure, QStringLiteral("aborted"));
        }
        if (answer.fails) {
            throw NoAnswerError(NoAnswerError::Kind::NetworkFailure, QStringLiteral("refused"));
        }
        HttpResponse response;
        response.status = answer.status;
        response.body = answer.body;
        co_return response;
    }
    // One completion serves all the hanging answers of a script.
    std::shared_ptr<AsyncCompletion> m_hung = std::make_shared<AsyncCompletion>();
};

TEST(NetworkTimeServiceTest, TriesTheTraceThenTheTimeApiThenTheDeviceClock)
{
    // The device says 10:00:00, the trace 9:00:00 and the time API 9:00:07, so the time alone
    // already shows which source was used.
    FakeClock clock(utc(2025, 6, 1, 10, 0, 0));
    const QByteArray apiBody = R"({"year":2025,"month":6,"day":1,"hour":9,"minute":0,"seconds":7})";
    struct Case {
        const char *name;
        std::deque<ScriptedFetch::Answer> trace;
        std::deque<ScriptedFetch::Answer> api;
        NetworkTimeSource source;
        QDateTime time;
    };
    const Case cases[] = {
        {"trace answers",
         {{200, "ts=1748768400\n"}},
         {},
         NetworkTimeSource::cdnTrace,
         utc(2025, 6, 1, 9, 0, 0)},
        {"trace refused by status",
         {{503, "ts=1748768400\n"}},
         {{200, apiBody}},
         NetworkTimeSource::timeApi,
         utc(2025, 6, 1, 9, 0, 7)},
        {"trace unreachable",
         {{0, {}, true}},
         {{200, apiBody}},
         NetworkTimeSource::timeApi,
         utc(2025, 6, 1, 9, 0, 7)},
        {"trace without ts line, api without seconds",
         {{200, "fl=1\n"}},
         {{200, R"({"year":2025,"month":6,"day":1,"hour":9,"minute":0})"}},
         NetworkTimeSource::deviceClock,
         utc(2025, 6, 1, 10, 0, 0)},
        {"api member of another type",
         {{0, {}, true}},
         {{200, R"({"year":"2025"})"}},
         NetworkTimeSource::deviceClock,
         utc(2025, 6, 1, 10, 0, 0)},
        {"both unreachable", {}, {}, NetworkTimeSource::deviceClock, utc(2025, 6, 1, 10, 0, 0)},
    };
    for (const Case &c : cases) {
        ScriptedFetch script;
        script.trace = c.trace;
        script.api = c.api;
        // The trailing slash is deliberate input: a doubled slash in the path would miss the
        // comparison in fetch(), take the API queue and fail the first case.
        HttpNetworkTimeService service(QStringLiteral("http://trace.test/"),
                                       QStringLiteral("http://api.test"), script.fetch());
        const NetworkTime time = awaitTask(service.now());
        EXPECT_EQ(time.source, c.source) << c.name;
        EXPECT_EQ(time.dateTime, c.time) << c.name;
        // Comparing two QDateTime values compares the moment, not the time zone setting, so local
        // time needs its own check.
        EXPECT_EQ(time.dateTime.timeSpec(), Qt::LocalTime) << c.name;
    }
}

TEST(NetworkTimeServiceTest, BothSourcesTimingOutGiveTheDeviceTimeAfterEightSeconds)
{
    FakeClock clock(utc(2025, 6, 1, 10, 0, 0));
    ScriptedFetch script;
    script.trace = {{0, {}, false, true}};
    script.api = {{0, {}, false, true}};
    HttpNetworkTimeService service(QStringLiteral("http://trace.test"), QStringLiteral("http://api.test"),
                                   script.fetch());
    // Starts the task without blocking on it; the test then moves the clock and looks at the
    // outcome in between.
    const auto outcome = task_driver::start(service.now());
    EXPECT_EQ(script.asked.size(), 1);
    clock.advanceMs(3999);
    EXPECT_FALSE(outcome->done);
    EXPECT_EQ(script.asked.size(), 1);
    // 3999 + 1 = 4000 ms, the exact end of the first try.
    clock.advanceMs(1);
    EXPECT_EQ(script.asked.size(), 2); // the time API is asked at 4 s
    EXPECT_EQ(script.asked.last(),
              QUrl(QStringLiteral("http://api.test/api/time/current/zone?timeZone=UTC")));
    clock.advanceMs(3999);
    EXPECT_FALSE(outcome->done);
    clock.advanceMs(1);
    ASSERT_TRUE(outcome->done);
    EXPECT_EQ(outcome->value->source, NetworkTimeSource::deviceClock);
    // 10:00:00 plus two tries of 4 seconds: the device clock is read after the tries, not before
    // them.
    EXPECT_EQ(outcome->value->dateTime, utc(2025, 6, 1, 10, 0, 8));
}

TEST(NetworkTimeServiceTest, AsksTheTwoAddressesOverHttp)
{
    TestHttpServer server;
    server.on("GET", "/cdn-cgi/trace", [](const httplib::Request &, httplib::Response &response) {
        response.set_content("fl=1\nts=1735732800.5\n", "text/plain");
    });
    server.start();
    // No fetch function is given, so the service uses its own HTTP. The second address refuses
    // connections, so a time from the trace can come only from the test server.
    HttpNetworkTimeService service(server.url().toString(), TestHttpServer::refusingUrl().toString());
    const NetworkTime time = awaitTask(service.now());
    EXPECT_EQ(time.source, NetworkTimeSource::cdnTrace);
    EXPECT_EQ(time.dateTime, utc(2025, 1, 1, 12, 0, 0));
    EXPECT_EQ(service.traceUrl().path(), QStringLiteral("/cdn-cgi/trace"));
}

} // namespace
