// The two network time sources of the program's attendance, served from the
// stand-in's clock (which the control endpoint can move): a CDN trace page,
// "GET /cdn-cgi/trace" (lines of key=value with "ts=<seconds>.<fraction>"),
// and a time API, "GET /api/time/current/zone?timeZone=UTC" (JSON with the
// UTC date and time in "year", "month", "day", "hour", "minute", "seconds").
// Faults are injected on these paths like on every other.
#pragma once

#include "http_reply.h"
#include "server_clock.h"

#include <string>

namespace devbackend::network_time {

HttpReply trace(const ServerClock &clock);
// Only the zone "UTC" is served; any other is refused with 400.
HttpReply currentZone(const ServerClock &clock, const QueryParams &params);

} // namespace devbackend::network_time
