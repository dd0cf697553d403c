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
// which case it waits for the job to finish reading (a conversion of one row,
// never a statement).
//
// Moved only before it is shared with the job's thread (while the call is
// being built).
#pragma once

#include "core/database/cpu_relax.h"

#include <atomic>
#include <optional>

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

    // Job's thread, once: use(value) with the caller's value or its copy.
    // Whatever use() returns must not refer to the value.
    template <typename Use> auto read(Use &&use)
    {
        int state = Lent;
        if (m_state.compare_exchange_strong(state, Reading, std::memory_order_acq_rel,
                                            std::memory_order_acquire)) {
            const ReadDone done{m_state};
            return use(*m_lent);
        }
        return use(*m_copy);
    }

private:
    enum State { Lent, Reading, Read, Copied };
    struct ReadDone {
        std::atomic<int> &state;
        ~ReadDone() { state.store(Read, std::memory_order_release); }
    };

    const T *m_lent;
    std::optional<T> m_copy;
    std::atomic<int> m_state{Lent};
};
