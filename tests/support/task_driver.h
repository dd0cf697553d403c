// Drives a QCoro task from plain code: start() lets the task run, and
// runUntilDone() runs the Qt event loop until it has ended (or a time-out
// passes), for code that waits on work resuming through the event loop
// (worker threads, timers) without a coroutine of its own.
//
// The outcome (result, error, the loop to end) lives on the heap, shared with
// the driving coroutine: a task that ends after the time-out, or never,
// writes to memory that is still there, never to the stack frame of a call
// that has returned.
#pragma once

#include <QEventLoop>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace task_driver {

struct Nothing {};

template <typename T> struct Outcome {
    bool done = false;
    std::exception_ptr error;
    std::optional<T> value;
    QEventLoop loop;
};

namespace detail {

// A plain function, not a capturing lambda: a lambda coroutine would read its
// captures from a closure object that is gone once it first suspends.
template <typename T> QCoro::Task<> drive(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome)
{
    try {
        outcome->value.emplace(co_await std::move(task));
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
    outcome->loop.quit();
}

inline QCoro::Task<> drive(QCoro::Task<> task, std::shared_ptr<Outcome<Nothing>> outcome)
{
    try {
        co_await std::move(task);
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
    outcome->loop.quit();
}

} // namespace detail

template <typename T> using OutcomeOf = Outcome<std::conditional_t<std::is_void_v<T>, Nothing, T>>;

// Lets the task run; its driving coroutine frees itself when the task ends.
template <typename T> std::shared_ptr<OutcomeOf<T>> start(QCoro::Task<T> task)
{
    auto outcome = std::make_shared<OutcomeOf<T>>();
    auto driver = detail::drive(std::move(task), outcome);
    return outcome;
}

// Runs the event loop until the task has ended, at most timeoutMs (none when
// negative); true when it has ended.
template <typename O> bool runUntilDone(O &outcome, int timeoutMs = -1)
{
    if (!outcome.done) {
        QTimer timeout;
        if (timeoutMs >= 0) {
            timeout.setSingleShot(true);
            QObject::connect(&timeout, &QTimer::timeout, &outcome.loop, &QEventLoop::quit);
            timeout.start(timeoutMs);
        }
        outcome.loop.exec();
    }
    return outcome.done;
}

// Runs the event loop until the task has ended and hands back its value, or
// throws what it threw.
template <typename T> T runToEnd(QCoro::Task<T> task)
{
    const auto outcome = start(std::move(task));
    runUntilDone(*outcome);
    if (outcome->error) {
        std::rethrow_exception(outcome->error);
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*outcome->value);
    }
}

} // namespace task_driver
