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
    // Moves now by seconds; false (and no move) when the offset would leave
    // kMaxOffsetSeconds either way, which keeps now and every time computed
    // from it far inside 64 bits.
    bool advance(std::int64_t seconds);
    void reset();

    static constexpr std::int64_t kMaxOffsetSeconds = 100LL * 366 * 24 * 3600;

private:
    std::atomic<std::int64_t> m_offsetSeconds{0};
};

} // namespace devbackend
