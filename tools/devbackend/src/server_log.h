// The stand-in's log on standard error (devbackend-ctl.sh sends it to
// server.log): one line per request and per error, written by many worker
// threads at once.
#pragma once

#include <string_view>

namespace devbackend {

// Writes `line` and its newline in one write, under a lock shared by every
// caller, so that lines of concurrent requests never run into each other.
void logLine(std::string_view line);

} // namespace devbackend
