// The process-wide clock, the system clock's timers over QTimer, and the
// awaitable delay shared by every clock.
#include "platform/clock.h"

#include <QTimer>

#include <coroutine>
#include <limits>

namespace {
SystemClock g_systemClock;
Clock *g_clock = nullptr;

class QtClockTimer final : public ClockTimer {
public:
    explicit QtClockTimer(std::function<void()> onTimeout) : m_onTimeout(std::move(onTimeout))
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { m_onTimeout(); });
    }

    void start(qint64 intervalMs, bool repeating) override
    {
        // QTimer takes an int; longer waits are clamped (about 24 days).
        const qint64 bounded = std::clamp<qint64>(intervalMs, 0, std::numeric_limits<int>::max());
        m_timer.setSingleShot(!repeating);
        m_timer.start(static_cast<int>(bounded));
    }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    std::function<void()> m_onTimeout;
    QTimer m_timer;
};

// Awaiter of Clock::delay: owns its timer, so a coroutine destroyed while it
// waits takes the timer with it and is never resumed.
struct DelayAwaiter {
    Clock &clock;
    qint64 ms;
    std::unique_ptr<ClockTimer> timer;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        timer = clock.createTimer([handle] { handle.resume(); });
        timer->start(ms, false);
    }
    void await_resume() const noexcept {}
};
} // namespace

std::unique_ptr<ClockTimer> SystemClock::createTimer(std::function<void()> onTimeout)
{
    return std::make_unique<QtClockTimer>(std::move(onTimeout));
}

QCoro::Task<> Clock::delay(qint64 ms)
{
    co_await DelayAwaiter{*this, ms, nullptr};
}

Clock &Clock::instance()
{
    return g_clock ? *g_clock : g_systemClock;
}

void Clock::setInstance(Clock *clock)
{
    g_clock = clock;
}
