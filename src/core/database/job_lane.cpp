// The job queue of a database thread.
#include "core/database/job_lane.h"

#include "core/database/cpu_relax.h"

#include <chrono>
#include <thread>

namespace {

// How long a lane that ran out of jobs looks for the next one before it sleeps.
constexpr std::chrono::microseconds kSpin{200};
// For the first part of that time it only pauses between looks: a caller that
// awaits statement after statement posts the next one within microseconds,
// sooner than a yield to the scheduler returns.
constexpr std::chrono::microseconds kBusySpin{20};

} // namespace

JobLane::JobLane(const QString &name)
{
    setObjectName(name);
}

JobLane::~JobLane()
{
    if (isRunning()) {
        finish({});
    }
}

void JobLane::post(std::function<void()> job)
{
    bool wake = false;
    {
        const std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
        wake = m_sleeping;
    }
    // Counted once the mutex is free again: a lane looking for its next job
    // takes the mutex as soon as the count rises, and finding it still held
    // would put it to sleep in the kernel and make this thread wake it.
    m_queued.fetch_add(1, std::memory_order_release);
    if (wake) {
        m_posted.notify_one();
    }
}

void JobLane::finish(std::function<void()> last)
{
    {
        const std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(last));
        m_finishing = true;
        m_queued.fetch_add(1, std::memory_order_release);
    }
    m_posted.notify_one();
    std::unique_lock lock(m_mutex);
    m_ended.wait(lock, [this] { return m_done; });
    lock.unlock();
    wait();
}

std::function<void()> JobLane::next(bool &last)
{
    // The count may lag the queue, either way, for a moment (see post()); the
    // queue itself is only read under the mutex.
    if (m_queued.load(std::memory_order_acquire) <= 0) {
        const auto start = std::chrono::steady_clock::now();
        const auto busyUntil = start + kBusySpin;
        const auto until = start + kSpin;
        for (auto now = start; m_queued.load(std::memory_order_acquire) <= 0 && now < until;
             now = std::chrono::steady_clock::now()) {
            if (now < busyUntil) {
                // A pause is some tens of nanoseconds: the job is seen soon
                // after it is posted.
                cpuRelax();
                cpuRelax();
            } else {
                std::this_thread::yield();
            }
        }
    }
    std::unique_lock lock(m_mutex);
    if (m_jobs.empty()) {
        m_sleeping = true;
        m_posted.wait(lock, [this] { return !m_jobs.empty(); });
        m_sleeping = false;
    }
    std::function<void()> job = std::move(m_jobs.front());
    m_jobs.pop_front();
    m_queued.fetch_sub(1, std::memory_order_relaxed);
    last = m_finishing && m_jobs.empty();
    return job;
}

void JobLane::run()
{
    for (;;) {
        bool last = false;
        std::function<void()> job = next(last);
        if (job) {
            job();
        }
        if (last) {
            job = {};
            // Notified under the lock: the waiter may destroy this lane as
            // soon as it can take the lock again.
            const std::lock_guard lock(m_mutex);
            m_done = true;
            m_ended.notify_all();
            return;
        }
    }
}
