// The stand-in's notion of now: the system clock plus an offset that the
// control endpoint can advance, so tests reach token and URL expiry and the
// end of a rate-limit window without waiting.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace devbackend {

class ServerClock {
public:
    std::int64_t nowSeconds() const;
    // Local date-time of now as ISO-8601 text without zone, the form the
    // cloud tables store.
    std::string localIsoNow() const;
    void advance(std::int64_t seconds);
    void reset();

private:
    std::atomic<std::int64_t> m_offsetSeconds{0};
};

} // namespace devbackend
