// Waits for a task at most a given time on a Clock. The task is not
// cancelled when the time is up: it runs on to its end unobserved (its result
// or error is dropped), which is what a request that may still answer late
// needs. Tests drive the limit with a fake clock.
#pragma once

#include "core/cloud/async_completion.h"
#include "platform/clock.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>

template <typename T> struct TimeLimited {
    // The task's result when it ended in time.
    std::optional<T> value;
    // The task's error when it failed in time.
    std::exception_ptr error;
    bool timedOut = false;
};

namespace time_limit_detail {

template <typename T> struct Race {
    TimeLimited<T> outcome;
    AsyncCompletion done;
};

// A plain function, not a capturing lambda: the coroutine keeps its
// parameters in its own frame.
template <typename T> QCoro::Task<> runInto(QCoro::Task<T> task, std::shared_ptr<Race<T>> race)
{
    std::optional<T> value;
    std::exception_ptr error;
    try {
        value.emplace(co_await std::move(task));
    } catch (...) {
        error = std::current_exception();
    }
    if (!race->done.isDone()) {
        race->outcome.value = std::move(value);
        race->outcome.error = error;
        race->done.finish();
    }
}

} // namespace time_limit_detail

template <typename T>
QCoro::Task<TimeLimited<T>> withTimeLimit(QCoro::Task<T> task, qint64 limitMs, Clock &clock)
{
    auto race = std::make_shared<time_limit_detail::Race<T>>();
    // Started before the timer: a task that ends at once wins without a wait.
    auto runner = time_limit_detail::runInto(std::move(task), race);
    if (!race->done.isDone()) {
        const std::unique_ptr<ClockTimer> timer = clock.createTimer([race] {
            // The waiter resumes inside finish() and destroys this timer with
            // its callback: hold the race on the stack until finish() returns.
            const auto keep = race;
            if (!keep->done.isDone()) {
                keep->outcome.timedOut = true;
                keep->done.finish();
            }
        });
        timer->start(limitMs, false);
        co_await race->done.wait();
    }
    co_return std::move(race->outcome);
}
