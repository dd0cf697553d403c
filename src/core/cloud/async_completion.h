// A one-shot event that coroutines can wait for: waiters suspend until
// finish() is called, then resume in the order they arrived. Used where one
// piece of work is running and others must wait for its end before they look
// at the shared state again (one send per row at a time, one check shared by
// several callers).
//
// Not thread-safe: waiters and finish() belong to one thread (the UI thread).
#pragma once

#include <coroutine>
#include <vector>

class AsyncCompletion {
public:
    AsyncCompletion() = default;
    AsyncCompletion(const AsyncCompletion &) = delete;
    AsyncCompletion &operator=(const AsyncCompletion &) = delete;

    bool isDone() const { return m_done; }

    // Marks the event as happened and resumes every waiter, inside this call.
    // Later calls do nothing.
    void finish()
    {
        if (m_done) {
            return;
        }
        m_done = true;
        std::vector<std::coroutine_handle<>> waiters;
        waiters.swap(m_waiters);
        for (std::coroutine_handle<> waiter : waiters) {
            waiter.resume();
        }
    }

    // co_await completion.wait(): returns at once when finished. The
    // completion must outlive the wait (hold it by shared_ptr).
    auto wait()
    {
        struct Awaiter {
            AsyncCompletion *completion;
            bool await_ready() const noexcept { return completion->m_done; }
            void await_suspend(std::coroutine_handle<> handle) { completion->m_waiters.push_back(handle); }
            void await_resume() const noexcept {}
        };
        return Awaiter{this};
    }

private:
    bool m_done = false;
    std::vector<std::coroutine_handle<>> m_waiters;
};
