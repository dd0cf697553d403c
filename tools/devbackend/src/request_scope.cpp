// The caller's scope of a request's statements.
#include "request_scope.h"

#include "server_clock.h"

#include <atomic>
#include <chrono>

namespace devbackend {

namespace {

// Chooses the database role for a request's caller and applies it, with the caller's identity, to
// the current transaction. The role and settings are transaction-local, so they end with it and
// don't leak into the connection's next use. The clock is kept as a bare pointer: it must outlive
// the requests that read it, and null leaves the time setting empty.
std::atomic<const ServerClock *> g_requestClock{nullptr};

} // namespace

void setRequestClock(const ServerClock *clock)
{
    g_requestClock.store(clock);
}

RequestRole requestRoleOf(const CallerResolution &caller)
{
    if (!caller.caller) {
        return RequestRole::Api;
    }
    if (caller.caller->isClient()) {
        return RequestRole::Client;
    }
    return caller.caller->appRole == "technician" ? RequestRole::Technician : RequestRole::Api;
}

void enterCallerScope(PgConnection &connection, const CallerResolution &caller)
{
    connection.exec(std::string("SET LOCAL ROLE ") + requestRoleName(requestRoleOf(caller)));
    const Caller anonymous;
    const Caller &who = caller.caller ? *caller.caller : anonymous;
    std::string nowMs;
    if (const ServerClock *clock = g_requestClock.load()) {
        // The stand-in's clock, to the millisecond of the real one.
        const auto real = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
        const std::int64_t realSeconds = real / 1000;
        // Shifts the real time by the whole seconds between the clocks: real 5250 ms with the
        // clock at 8 s gives (8 - 5) * 1000 + 5250 = 8250.
        nowMs = std::to_string((clock->nowSeconds() - realSeconds) * 1000 + real);
    }
    connection.exec(
        "SELECT set_config('request.company_code', $1, true), set_config('request.user_id', $2, true),"
        " set_config('request.session_id', $3, true), set_config('statement_timeout', '30s', true),"
        " set_config('request.now_ms', $4, true)",
        {who.companyCode, who.userId, who.sessionId, nowMs});
}

} // namespace devbackend
