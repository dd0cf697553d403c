// The job queue of a database thread.
#include "core/database/job_lane.h"

#include <chrono>
#include <thread>

namespace {

// How long a lane that ran out of jobs looks for the next one before it sleeps.
constexpr std::chrono::microseconds kSpin{200};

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
        m_queued.fetch_add(1, std::memory_order_release);
        wake = m_sleeping;
    }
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

std::function<void()> JobLane::next()
{
    if (m_queued.load(std::memory_order_acquire) == 0) {
        const auto until = std::chrono::steady_clock::now() + kSpin;
        while (m_queued.load(std::memory_order_acquire) == 0 && std::chrono::steady_clock::now() < until) {
            std::this_thread::yield();
        }
    }
    std::unique_lock lock(m_mutex);
    m_sleeping = true;
    m_posted.wait(lock, [this] { return !m_jobs.empty(); });
    m_sleeping = false;
    std::function<void()> job = std::move(m_jobs.front());
    m_jobs.pop_front();
    m_queued.fetch_sub(1, std::memory_order_relaxed);
    return job;
}

void JobLane::run()
{
    for (;;) {
        bool last = false;
        std::function<void()> job;
        {
            job = next();
            const std::lock_guard lock(m_mutex);
            last = m_finishing && m_jobs.empty();
        }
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
