// A Clock for tests: holds an instant that the test moves by hand, fires the
// timers that fall due while it moves, and installs itself as the
// process-wide clock for its lifetime.
#pragma once

#include "platform/clock.h"

#include <algorithm>
#include <vector>

class FakeClock final : public Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime::fromSecsSinceEpoch(1767225600)) : m_now(std::move(start))
    {
        Clock::setInstance(this);
    }
    ~FakeClock() override
    {
        for (FakeTimer *timer : m_timers) {
            timer->m_clock = nullptr;
        }
        Clock::setInstance(nullptr);
    }

    QDateTime now() const override { return m_now; }
    // Sets the instant without firing timers (a jump of the wall clock).
    void set(const QDateTime &t) { m_now = t; }
    // Moves time forward, firing every timer that falls due on the way, in
    // order of due time, with now() equal to each one's due time.
    void advanceMs(qint64 ms)
    {
        const QDateTime target = m_now.addMSecs(ms);
        while (FakeTimer *next = nextDue(target)) {
            m_now = next->m_due;
            if (next->m_repeating && next->m_interval > 0) {
                next->m_due = next->m_due.addMSecs(next->m_interval);
            } else {
                next->m_active = false;
            }
            // The callback may destroy its own timer or others: call a copy
            // and look the timers up afresh afterwards.
            auto callback = next->m_onTimeout;
            callback();
        }
        m_now = target;
    }
    void advanceSecs(qint64 s) { advanceMs(s * 1000); }
    // Timers that are armed now.
    int activeTimerCount() const
    {
        return static_cast<int>(
            std::count_if(m_timers.begin(), m_timers.end(), [](const FakeTimer *t) { return t->m_active; }));
    }

    std::unique_ptr<ClockTimer> createTimer(std::function<void()> onTimeout) override
    {
        return std::make_unique<FakeTimer>(this, std::move(onTimeout));
    }

private:
    class FakeTimer final : public ClockTimer {
    public:
        FakeTimer(FakeClock *clock, std::function<void()> onTimeout)
            : m_clock(clock), m_onTimeout(std::move(onTimeout)), m_order(clock->m_nextOrder++)
        {
            clock->m_timers.push_back(this);
        }
        ~FakeTimer() override
        {
            if (m_clock) {
                auto &timers = m_clock->m_timers;
                timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
            }
        }
        void start(qint64 intervalMs, bool repeating) override
        {
            if (!m_clock) {
                return;
            }
            m_interval = std::max<qint64>(intervalMs, 0);
            m_repeating = repeating;
            m_due = m_clock->m_now.addMSecs(m_interval);
            m_active = true;
        }
        void stop() override { m_active = false; }
        bool isActive() const override { return m_active; }

        FakeClock *m_clock;
        std::function<void()> m_onTimeout;
        quint64 m_order;
        QDateTime m_due;
        qint64 m_interval = 0;
        bool m_repeating = false;
        bool m_active = false;
    };

    FakeTimer *nextDue(const QDateTime &limit) const
    {
        FakeTimer *best = nullptr;
        for (FakeTimer *timer : m_timers) {
            if (!timer->m_active || timer->m_due > limit) {
                continue;
            }
            if (!best || timer->m_due < best->m_due ||
                (timer->m_due == best->m_due && timer->m_order < best->m_order)) {
                best = timer;
            }
        }
        return best;
    }

    QDateTime m_now;
    std::vector<FakeTimer *> m_timers;
    quint64 m_nextOrder = 0;
};
