// A thread that runs jobs one at a time, in the order they are posted, from
// a queue of its own rather than through a Qt event loop. After a job it
// keeps looking for the next one for a short while before it sleeps: a
// caller that awaits statement after statement hands the next one over
// within microseconds, and finds the thread awake.
//
// Jobs must not throw. The database worker owns one lane for its connection
// and one for its read-only connection.
#pragma once

#include <QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

class JobLane : public QThread {
public:
    explicit JobLane(const QString &name);
    ~JobLane() override;

    // Any thread.
    void post(std::function<void()> job);
    // Runs the jobs posted so far, then last, and ends the thread; returns
    // when it has ended.
    void finish(std::function<void()> last);

protected:
    void run() override;

private:
    // The next job, waiting for one if need be; last: it is the one finish()
    // posted.
    std::function<void()> next(bool &last);

    std::mutex m_mutex;
    std::condition_variable m_posted;
    std::condition_variable m_ended;
    // The last job has run: everything the thread wrote is seen by whoever
    // waits for this under the mutex.
    bool m_done = false;
    std::deque<std::function<void()>> m_jobs;
    std::atomic<int> m_queued{0};
    bool m_sleeping = false;
    bool m_finishing = false;
};
