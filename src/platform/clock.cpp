// The process-wide clock: the system clock unless a test installed another.
#include "platform/clock.h"

namespace {
SystemClock g_systemClock;
Clock *g_clock = nullptr;
} // namespace

Clock &Clock::instance()
{
    return g_clock ? *g_clock : g_systemClock;
}

void Clock::setInstance(Clock *clock)
{
    g_clock = clock;
}
