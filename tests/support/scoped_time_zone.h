// Points the C library and Qt's local time at another zone while it lives
// (tests of local midnight and daylight saving), then back.
#pragma once

#include "support/scoped_env.h"

#include <ctime>
#include <optional>

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char *zone)
    {
        m_env.emplace().set("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone()
    {
        // TZ is restored first, then read again.
        m_env.reset();
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

private:
    std::optional<ScopedEnv> m_env;
};
