// Timers of the Clock seam: the fake clock fires due timers in order while
// time moves, repeating timers re-arm, destroyed timers never fire, and the
// awaitable delay resumes on both the fake and the system clock.
#include "platform/clock.h"
#include "support/await_task.h"
#include "support/fake_clock.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

TEST(ClockTimerTest, FakeClockFiresDueTimersInOrderAtTheirInstant)
{
    FakeClock clock;
    const qint64 start = clock.nowMs();
    std::vector<std::pair<QString, qint64>> fired;
    // The closure copies the name, since the parameter is gone once record returns, but refers to
    // the clock, so each entry holds the fake time at the moment of firing, counted from start.
    auto record = [&](QString name) { return [&, name] { fired.emplace_back(name, clock.nowMs() - start); }; };

    auto late = clock.createTimer(record(QStringLiteral("late")));
    auto early = clock.createTimer(record(QStringLiteral("early")));
    auto repeating = clock.createTimer(record(QStringLiteral("tick")));
    auto stopped = clock.createTimer(record(QStringLiteral("stopped")));
    late->start(5000);
    early->start(1000);
    repeating->start(2000, true);
    stopped->start(500);
    stopped->stop();

    // One jump crosses five due instants, and each callback must see its own instant, not 6500.
    // The repeating timer re-arms to 8000 after 6000, so it alone stays active.
    clock.advanceMs(6500);

    const std::vector<std::pair<QString, qint64>> expected = {
        {"early", 1000}, {"tick", 2000}, {"tick", 4000}, {"late", 5000}, {"tick", 6000}};
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(clock.nowMs() - start, 6500);
    EXPECT_FALSE(late->isActive());
    EXPECT_TRUE(repeating->isActive());
    EXPECT_EQ(clock.activeTimerCount(), 1);
}

TEST(ClockTimerTest, TimerDestroyedByAnotherCallbackNeverFires)
{
    FakeClock clock;
    int victimFired = 0;
    std::unique_ptr<ClockTimer> victim = clock.createTimer([&] { ++victimFired; });
    auto killer = clock.createTimer([&] { victim.reset(); });
    killer->start(100);
    victim->start(200);

    // The jump passes both due times in one call: the callback at 100 destroys the timer due at
    // 200 while the clock is still advancing, so the clock must not keep using it.
    clock.advanceMs(1000);

    EXPECT_EQ(victimFired, 0);
    EXPECT_EQ(victim, nullptr);
}

TEST(ClockTimerTest, RestartMovesTheDueTime)
{
    FakeClock clock;
    int fired = 0;
    auto timer = clock.createTimer([&] { ++fired; });
    timer->start(1000);
    clock.advanceMs(900);
    // Starting again replaces the due time: 1000 becomes 900 + 1000 = 1900. At 1800 nothing has
    // fired, and at 1900 it fires once.
    timer->start(1000);
    clock.advanceMs(900);
    EXPECT_EQ(fired, 0);
    clock.advanceMs(100);
    EXPECT_EQ(fired, 1);
}

QCoro::Task<qint64> waitAndReport(Clock &clock, qint64 ms)
{
    co_await clock.delay(ms);
    co_return clock.nowMs();
}

TEST(ClockTimerTest, DelayResumesWhenTheFakeClockPassesIt)
{
    FakeClock clock;
    const qint64 start = clock.nowMs();
    bool done = false;
    qint64 resumedAt = 0;
    // The lambda captures nothing and takes its state as parameters, because a coroutine's frame
    // keeps parameters while captures die with the temporary lambda.
    auto driver = [](Clock &c, bool *doneFlag, qint64 *at) -> QCoro::Task<> {
        *at = co_await waitAndReport(c, 30000);
        *doneFlag = true;
    }(clock, &done, &resumedAt);

    clock.advanceMs(29999);
    EXPECT_FALSE(done);
    clock.advanceMs(1);
    EXPECT_TRUE(done);
    EXPECT_EQ(resumedAt - start, 30000);
}

TEST(ClockTimerTest, DelayOnTheSystemClockResumesFromTheEventLoop)
{
    SystemClock clock;
    QElapsedTimer elapsed;
    elapsed.start();
    awaitTask(waitAndReport(clock, 20));
    EXPECT_GE(elapsed.elapsed(), 19);
}

} // namespace
