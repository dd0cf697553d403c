// Sliding-window failure counting for provision-user.
#include "rate_limiter.h"

namespace devbackend {

// Keeps the times of recent failures per key and refuses a key once the limit is reached inside
// the window. Old entries are dropped only when their key is looked up again, so both lookups call
// expire() first, under the lock.
RateLimiter::RateLimiter(int maxFailures, int windowSeconds)
    : m_maxFailures(maxFailures), m_windowSeconds(windowSeconds)
{
}

void RateLimiter::expire(std::deque<std::int64_t> &failures, std::int64_t nowSeconds) const
{
    // Stops at the first recent entry, so it relies on times being added in ascending order. With
    // a 60 second window a failure at 100 is gone at 160.
    while (!failures.empty() && failures.front() <= nowSeconds - m_windowSeconds) {
        failures.pop_front();
    }
}

bool RateLimiter::isLimited(const std::string &key, std::int64_t nowSeconds)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_failures.find(key);
    if (found == m_failures.end()) {
        return false;
    }
    expire(found->second, nowSeconds);
    return static_cast<int>(found->second.size()) >= m_maxFailures;
}

void RateLimiter::recordFailure(const std::string &key, std::int64_t nowSeconds)
{
    std::lock_guard lock(m_mutex);
    auto &failures = m_failures[key];
    expire(failures, nowSeconds);
    failures.push_back(nowSeconds);
}

void RateLimiter::clear()
{
    std::lock_guard lock(m_mutex);
    m_failures.clear();
}

} // namespace devbackend
