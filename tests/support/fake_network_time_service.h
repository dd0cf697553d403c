// A NetworkTimeService for tests: answers the time it is given (by default
// the process-wide Clock's now, as from the device clock), optionally only
// once the test releases it, and counts the calls.
#pragma once

#include "core/cloud/async_completion.h"
#include "features/technician/data/services/network_time_service.h"
#include "platform/clock.h"

#include <memory>
#include <optional>

class FakeNetworkTimeService final : public NetworkTimeService {
public:
    std::optional<QDateTime> time;
    NetworkTimeSource source = NetworkTimeSource::cdnTrace;
    // Each call waits for release() before it answers.
    bool hold = false;
    int calls = 0;

    QCoro::Task<NetworkTime> now() override
    {
        ++calls;
        if (hold) {
            const std::shared_ptr<AsyncCompletion> released = m_released;
            co_await released->wait();
        }
        co_return NetworkTime{time.value_or(Clock::instance().now()).toLocalTime(), source};
    }
    void release()
    {
        const auto released = std::exchange(m_released, std::make_shared<AsyncCompletion>());
        released->finish();
    }

private:
    std::shared_ptr<AsyncCompletion> m_released = std::make_shared<AsyncCompletion>();
};
