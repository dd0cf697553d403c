// The time source of the program. Production code asks a Clock for "now" and
// for timers, so tests can move time (and fire every timer that falls due)
// without waiting.
#pragma once

#include <QDateTime>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

// A timer whose time-out comes from the Clock that created it. The callback
// runs on the thread that started the timer, from its event loop (or, on a
// fake clock, inside the call that moves time). Destroying the timer cancels
// it; it never fires after it is gone.
class ClockTimer {
public:
    virtual ~ClockTimer() = default;
    // (Re)starts the timer: fires once after intervalMs, or every intervalMs
    // when repeating. A running timer is restarted from now.
    virtual void start(qint64 intervalMs, bool repeating = false) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    // The current instant, in local time.
    virtual QDateTime now() const = 0;
    // Milliseconds since the Unix epoch of now().
    qint64 nowMs() const { return now().toMSecsSinceEpoch(); }

    // A stopped timer that calls onTimeout each time it fires.
    virtual std::unique_ptr<ClockTimer> createTimer(std::function<void()> onTimeout) = 0;

    // Resumes the awaiting coroutine after ms on this clock. The clock must
    // outlive the wait; destroying the waiting coroutine cancels it.
    QCoro::Task<> delay(qint64 ms);

    // The process-wide clock: the system clock unless a test replaced it.
    static Clock &instance();
    // Replaces the process-wide clock (nullptr restores the system clock).
    // The caller keeps ownership and must outlive its use.
    static void setInstance(Clock *clock);
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    std::unique_ptr<ClockTimer> createTimer(std::function<void()> onTimeout) override;
};
