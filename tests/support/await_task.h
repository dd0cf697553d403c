// Runs the Qt event loop until a QCoro task ends and returns its result (or
// rethrows its error), so a test can wait for work that resumes through the
// event loop (thread pools, timers, worker threads) without a coroutine of
// its own. A task that has not ended after 10 s fails the test rather than
// hanging it.
//
// What the driving coroutine writes to (its result, its error, the loop it
// ends) lives on the heap, shared with the coroutine: a task that ends after
// the time-out, or never, writes to memory that is still there, never to the
// stack frame of a call that has returned.
#pragma once

#include <QEventLoop>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

namespace await_task_detail {

template <typename T> struct Outcome {
    bool done = false;
    std::exception_ptr error;
    std::optional<T> result;
    QEventLoop loop;
};
struct Nothing {};

// A plain function, not a capturing lambda: a lambda coroutine would read its
// captures from a closure object that is gone once it first suspends.
template <typename T> QCoro::Task<> drive(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome)
{
    try {
        outcome->result.emplace(co_await std::move(task));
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

template <typename T> void wait(Outcome<T> &outcome)
{
    if (!outcome.done) {
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout, &outcome.loop, &QEventLoop::quit);
        timeout.start(10000);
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
    auto outcome = std::make_shared<await_task_detail::Outcome<T>>();
    auto driver = await_task_detail::drive(std::move(task), outcome);
    await_task_detail::wait(*outcome);
    return std::move(*outcome->result);
}

inline void awaitTask(QCoro::Task<> task)
{
    auto outcome = std::make_shared<await_task_detail::Outcome<await_task_detail::Nothing>>();
    auto driver = await_task_detail::drive(std::move(task), outcome);
    await_task_detail::wait(*outcome);
}
