// The time source of the program. Production code asks a Clock for "now" so
// tests can move time without waiting; nothing here schedules work.
#pragma once

#include <QDateTime>

class Clock {
public:
    virtual ~Clock() = default;
    // The current instant, in local time.
    virtual QDateTime now() const = 0;
    // Milliseconds since the Unix epoch of now().
    qint64 nowMs() const { return now().toMSecsSinceEpoch(); }

    // The process-wide clock: the system clock unless a test replaced it.
    static Clock &instance();
    // Replaces the process-wide clock (nullptr restores the system clock).
    // The caller keeps ownership and must outlive its use.
    static void setInstance(Clock *clock);
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};
