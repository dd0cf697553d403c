// Runs the Qt event loop until a QCoro task ends and returns its result (or
// rethrows its error), so a test can wait for work that resumes through the
// event loop (thread pools, timers, worker threads) without a coroutine of
// its own. A task that has not ended after 10 s fails the test rather than
// hanging it; what it writes when it ends later stays valid (task_driver.h).
#pragma once

#include "support/task_driver.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace await_task_detail {

template <typename O> void wait(O &outcome)
{
    const bool done = task_driver::runUntilDone(outcome, 10000);
    if (outcome.error) {
        std::rethrow_exception(outcome.error);
    }
    if (!done) {
        // Recorded as a failure also where the caller expects an exception.
        ADD_FAILURE() << "task did not finish within 10 s";
        throw std::runtime_error("task did not finish");
    }
}

} // namespace await_task_detail

template <typename T> T awaitTask(QCoro::Task<T> task)
{
    const auto outcome = task_driver::start(std::move(task));
    await_task_detail::wait(*outcome);
    return std::move(*outcome->value);
}

inline void awaitTask(QCoro::Task<> task)
{
    const auto outcome = task_driver::start(std::move(task));
    await_task_detail::wait(*outcome);
}
