// Failed attempts per key within a sliding window; a key with as many
// failures as the limit inside the window is refused until the oldest ages out.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace devbackend {

class RateLimiter {
public:
    RateLimiter(int maxFailures, int windowSeconds);

    bool isLimited(const std::string &key, std::int64_t nowSeconds);
    void recordFailure(const std::string &key, std::int64_t nowSeconds);
    void clear();

private:
    void expire(std::deque<std::int64_t> &failures, std::int64_t nowSeconds) const;

    const int m_maxFailures;
    const int m_windowSeconds;
    std::mutex m_mutex;
    std::map<std::string, std::deque<std::int64_t>> m_failures;
};

} // namespace devbackend
