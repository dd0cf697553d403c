// System clock with a test offset.
#include "server_clock.h"

#include <chrono>
#include <ctime>

namespace devbackend {

// Adds an atomic offset to the system clock, so every time derived from nowSeconds(), including
// the local text, shifts together when advance() or reset() changes it.
std::int64_t ServerClock::nowSeconds() const
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::seconds>(now).count() + m_offsetSeconds.load();
}

std::string ServerClock::localIsoNow() const
{
    const std::time_t now = static_cast<std::time_t>(nowSeconds());
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

bool ServerClock::advance(std::int64_t seconds)
{
    // Bounding seconds first keeps the sum below from overflowing, yet still allows a jump from
    // one limit to the other.
    if (seconds > 2 * kMaxOffsetSeconds || seconds < -2 * kMaxOffsetSeconds) {
        return false;
    }
    std::int64_t current = m_offsetSeconds.load();
    std::int64_t next = 0;
    do {
        next = current + seconds;
        if (next > kMaxOffsetSeconds || next < -kMaxOffsetSeconds) {
            return false;
        }
    } while (!m_offsetSeconds.compare_exchange_weak(current, next));
    return true;
}

void ServerClock::reset()
{
    m_offsetSeconds = 0;
}

} // namespace devbackend
