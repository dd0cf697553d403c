// Runs the Qt event loop until a QCoro task ends and returns its result (or
// rethrows its error), so a test can wait for work that resumes through the
// event loop (thread pools, timers, worker threads) without a coroutine of
// its own. A task that has not ended after 10 s fails the test rather than
// hanging it.
#pragma once

#include <QEventLoop>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <exception>
#include <optional>
#include <stdexcept>

namespace await_task_detail {

struct Outcome {
    bool done = false;
    std::exception_ptr error;
    QEventLoop loop;
};

// A plain function, not a capturing lambda: a lambda coroutine would read its
// captures from a closure object that is gone once it first suspends.
template <typename T> QCoro::Task<> drive(QCoro::Task<T> task, Outcome *outcome, std::optional<T> *result)
{
    try {
        result->emplace(co_await std::move(task));
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
    outcome->loop.quit();
}

inline QCoro::Task<> drive(QCoro::Task<> task, Outcome *outcome)
{
    try {
        co_await std::move(task);
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
    outcome->loop.quit();
}

inline void wait(Outcome &outcome)
{
    if (!outcome.done) {
        QTimer::singleShot(10000, &outcome.loop, [&outcome] { outcome.loop.quit(); });
        outcome.loop.exec();
    }
    if (outcome.error) {
        std::rethrow_exception(outcome.error);
    }
    if (!outcome.done) {
        // Recorded as a failure also where the caller expects an exception.
        ADD_FAILURE() << "task did not finish within 10 s";
        throw std::runtime_error("task did not finish");
    }
}

} // namespace await_task_detail

template <typename T> T awaitTask(QCoro::Task<T> task)
{
    await_task_detail::Outcome outcome;
    std::optional<T> result;
    auto driver = await_task_detail::drive(std::move(task), &outcome, &result);
    await_task_detail::wait(outcome);
    return std::move(*result);
}

inline void awaitTask(QCoro::Task<> task)
{
    await_task_detail::Outcome outcome;
    auto driver = await_task_detail::drive(std::move(task), &outcome);
    await_task_detail::wait(outcome);
}
