// The live side of a watch stream: while the stream has listeners the query
// runs once at once and again after every committed write that touches a
// table it reads. Which tables it reads is what SQLite reported for its last
// run. Runs go to the worker; results arrive on the UI thread. Updates that
// come while a run is scheduled or in flight cause one more run (if the run
// read a table they touch), not one per update.
//
// Ownership: the stream's state owns this object (through its first/last
// listener callbacks). While the stream has listeners this object holds the
// state, as a producer holds its controller; otherwise only weakly, so a
// stream that nobody holds or listens to is freed with everything it watched.
#pragma once

#include "core/database/database_worker.h"
#include "core/utils/stream.h"

#include <QSet>
#include <QTimer>

#include <qcoro/qcorotask.h>

// One run: its result or its failure, and the tables it read either way.
template <typename T> struct WatchResult {
    std::optional<T> value;
    std::exception_ptr error;
    QSet<QString> reads;
};

// The job of one run on the worker: never throws, so that the tables it read
// reach the watch also when it fails.
template <typename T> std::function<WatchResult<T>(SqliteConnection &)> watchJob(std::function<T(SqliteConnection &)> job)
{
    return [job = std::move(job)](SqliteConnection &connection) {
        WatchResult<T> result;
        try {
            result.value.emplace(job(connection));
        } catch (...) {
            result.error = std::current_exception();
        }
        result.reads = connection.takeReads();
        return result;
    };
}

template <typename T> class WatchedQuery : public std::enable_shared_from_this<WatchedQuery<T>> {
public:
    using Run = std::function<QCoro::Task<WatchResult<T>>()>;

    // A null worker (a closed database) gives a stream whose runs fail.
    static Stream<T> create(std::shared_ptr<DatabaseWorker> worker, Run run)
    {
        auto query = std::shared_ptr<WatchedQuery>(new WatchedQuery(std::move(worker), std::move(run)));
        auto state = std::make_shared<stream_detail::State<T>>();
        query->m_state = state;
        state->onFirstListener = [query] { query->start(); };
        state->onLastListenerGone = [query] { query->stop(); };
        return Stream<T>(state);
    }

    ~WatchedQuery() { stop(); }

private:
    WatchedQuery(std::shared_ptr<DatabaseWorker> worker, Run run)
        : m_worker(std::move(worker)), m_run(std::move(run))
    {
    }

    void start()
    {
        if (m_listening) {
            return;
        }
        m_listening = true;
        m_listenedState = m_state.lock();
        std::weak_ptr<WatchedQuery> weak = this->shared_from_this();
        if (m_worker) {
            m_listenerId = m_worker->addUpdateListener([weak](const UpdateNotice &notice) {
                if (auto self = weak.lock()) {
                    self->onTablesUpdated(notice);
                }
            });
        }
        requestRun();
    }

    void stop()
    {
        if (m_listenerId) {
            m_worker->removeUpdateListener(m_listenerId);
            m_listenerId = 0;
        }
        m_listening = false;
        m_listenedState.reset();
    }

    void onTablesUpdated(const UpdateNotice &notice)
    {
        if (m_running) {
            // Whether it matters depends on what the run in flight reads.
            m_noticed.tables.unite(notice.tables);
            m_noticed.everything = m_noticed.everything || notice.everything;
        } else if (notice.touches(m_tables)) {
            requestRun();
        }
    }

    void requestRun()
    {
        if (m_scheduled || m_running) {
            return;
        }
        // A zero timer gathers the updates of one burst into one run.
        m_scheduled = true;
        std::weak_ptr<WatchedQuery> weak = this->shared_from_this();
        QTimer::singleShot(0, [weak] {
            if (auto self = weak.lock()) {
                self->m_scheduled = false;
                if (self->m_listening && !self->m_running) {
                    runLoop(self);
                }
            }
        });
    }

    static QCoro::Task<void> runLoop(std::shared_ptr<WatchedQuery> self)
    {
        self->m_running = true;
        bool again = false;
        do {
            self->m_noticed = {};
            WatchResult<T> result;
            try {
                result = co_await self->m_run();
                self->m_tables = std::move(result.reads);
            } catch (...) {
                // The database is closed or failed to open: nothing was read.
                result.error = std::current_exception();
            }
            again = self->m_noticed.touches(self->m_tables);
            if (result.error) {
                self->deliverError(result.error);
            } else {
                self->deliver(*result.value);
            }
        } while (again && self->m_listening);
        self->m_running = false;
    }

    // The stream state is held weakly: delivery stops once no handle is left.
    void deliver(const T &value)
    {
        if (auto state = m_state.lock()) {
            state->add(value);
        }
    }
    void deliverError(std::exception_ptr error)
    {
        if (auto state = m_state.lock()) {
            state->addError(error);
        }
    }

    std::shared_ptr<DatabaseWorker> m_worker;
    Run m_run;
    // The tables the last run read.
    QSet<QString> m_tables;
    // Updates that arrived while a run was in flight.
    UpdateNotice m_noticed;
    std::weak_ptr<stream_detail::State<T>> m_state;
    std::shared_ptr<stream_detail::State<T>> m_listenedState;
    int m_listenerId = 0;
    bool m_listening = false;
    bool m_scheduled = false;
    bool m_running = false;
};
