// An argument of a database call that the job's thread reads in place, as
// long as the caller is known to be waiting for the outcome, instead of a
// copy made for every statement. A row copied on the UI thread and read on
// the worker moves each of its implicitly shared strings between the two
// processors' caches twice, once per reference count change; read in place
// it is touched by the worker alone.
//
// The caller's value must stay alive until the job has read it or secure()
// has been called. DatabaseWorker::submit() calls secure() (through the
// call) before it lets the caller go on without the outcome, and so does a
// statement that waits at the transaction gate before it is submitted:
// secure() copies the value unless the job has already begun reading it, in
// which case it waits for the job to finish reading (a statement's values
// read and bound, never its run).
//
// Moved only before it is shared with the job's thread (while the call is
// being built).
#pragma once

#include "core/database/cpu_relax.h"

#include <atomic>
#include <optional>
#include <utility>

template <typename T> class LentArgument {
public:
    explicit LentArgument(const T &value) : m_lent(&value) {}
    LentArgument(LentArgument &&other) noexcept
        : m_lent(other.m_lent), m_copy(std::move(other.m_copy)),
          m_state(other.m_state.load(std::memory_order_relaxed))
    {
    }
    LentArgument(const LentArgument &) = delete;
    LentArgument &operator=(const LentArgument &) = delete;
    LentArgument &operator=(LentArgument &&) = delete;

    // Caller's thread: from now on the caller's value may go away.
    void secure()
    {
        int state = m_state.load(std::memory_order_acquire);
        if (state == Lent) {
            m_copy.emplace(*m_lent);
            if (m_state.compare_exchange_strong(state, Copied, std::memory_order_acq_rel,
                                                std::memory_order_acquire)) {
                return;
            }
        }
        if (state == Copied) {
            return;
        }
        // The job is reading the caller's value (or has read it).
        while (m_state.load(std::memory_order_acquire) != Read) {
            cpuRelax();
        }
    }

    // Ends a read: afterwards the job does not touch the value.
    class ReadDone {
    public:
        explicit ReadDone(std::atomic<int> *state) : m_state(state) {}
        ~ReadDone() { (*this)(); }
        ReadDone(const ReadDone &) = delete;
        ReadDone &operator=(const ReadDone &) = delete;
        void operator()()
        {
            if (m_state) {
                std::exchange(m_state, nullptr)->store(Read, std::memory_order_release);
            }
        }

    private:
        std::atomic<int> *m_state;
    };

    // Job's thread, once: use(value, done) with the caller's value or its
    // copy. use may call done() as soon as it no longer reads the value (the
    // read ends when use returns otherwise); whatever use() returns must not
    // refer to the value.
    template <typename Use> auto read(Use &&use)
    {
        int state = Lent;
        if (m_state.compare_exchange_strong(state, Reading, std::memory_order_acq_rel,
                                            std::memory_order_acquire)) {
            ReadDone done(&m_state);
            return use(*m_lent, done);
        }
        ReadDone done(nullptr);
        return use(*m_copy, done);
    }

private:
    enum State { Lent, Reading, Read, Copied };

    const T *m_lent;
    std::optional<T> m_copy;
    std::atomic<int> m_state{Lent};
};
