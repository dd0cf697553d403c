// The test-only control endpoint (/__control/, enabled by --enable-control):
// make the next N requests to a path fail with a chosen status (with a JSON
// or an HTML body), wait first, or drop the connection; report the request log; reset all data; advance
// the server clock.
#pragma once

#include "http_reply.h"
#include "server_clock.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <httplib.h>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace devbackend {

struct FaultRule {
    std::string method; // empty: any method
    std::string path;   // exact path, or a prefix when it ends with "*"
    int remaining = 1;
    int status = 0; // 0: answer normally (after the delay)
    int delayMs = 0;
    bool drop = false; // close the connection without a complete answer
    std::string body;  // JSON answer of an injected status
    std::string contentType; // empty: JSON; an HTML body ("html") sets text/html

    bool matches(const std::string &requestMethod, const std::string &requestPath) const;
};

struct LoggedRequest {
    std::uint64_t sequence = 0;
    std::string method;
    std::string path;
    std::string query; // with signatures and tokens redacted
    int status = 0;    // 0 when the connection was dropped
    std::string fault; // "status", "delay", "drop" or empty
    double milliseconds = 0;
};

class ControlPanel {
public:
    ControlPanel(ServerClock &clock, std::function<void()> resetData);

    // The fault that applies to this request, if any; consumes one of its count.
    std::optional<FaultRule> takeFault(const std::string &method, const std::string &path);
    void record(LoggedRequest entry);

    HttpReply handle(const httplib::Request &request);
    void clear();

    static std::string redactedQuery(const QueryParams &params);

private:
    HttpReply addFault(const httplib::Request &request);
    HttpReply requestLog() const;

    static constexpr std::size_t kMaxLoggedRequests = 20000;

    ServerClock &m_clock;
    std::function<void()> m_resetData;
    mutable std::mutex m_mutex;
    std::vector<FaultRule> m_faults;
    std::deque<LoggedRequest> m_log;
    std::uint64_t m_nextSequence = 1;
};

} // namespace devbackend
