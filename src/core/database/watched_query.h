// The live side of a watch stream: while the stream has listeners the query
// runs once at once and again after every write that touches a table it
// reads. Runs go to the worker; results arrive on the UI thread. Updates that
// come while a run is scheduled or in flight cause one more run, not one per
// update.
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

template <typename T> class WatchedQuery : public std::enable_shared_from_this<WatchedQuery<T>> {
public:
    using Run = std::function<QCoro::Task<T>()>;

    static Stream<T> create(std::shared_ptr<DatabaseWorker> worker, QSet<QString> tables, Run run)
    {
        auto query = std::shared_ptr<WatchedQuery>(new WatchedQuery(std::move(worker), std::move(tables), std::move(run)));
        auto state = std::make_shared<stream_detail::State<T>>();
        query->m_state = state;
        state->onFirstListener = [query] { query->start(); };
        state->onLastListenerGone = [query] { query->stop(); };
        return Stream<T>(state);
    }

    ~WatchedQuery() { stop(); }

private:
    WatchedQuery(std::shared_ptr<DatabaseWorker> worker, QSet<QString> tables, Run run)
        : m_worker(std::move(worker)), m_tables(std::move(tables)), m_run(std::move(run))
    {
    }

    void start()
    {
        if (m_listenerId) {
            return;
        }
        m_listenedState = m_state.lock();
        std::weak_ptr<WatchedQuery> weak = this->shared_from_this();
        m_listenerId = m_worker->addUpdateListener([weak](const QSet<QString> &tables) {
            if (auto self = weak.lock()) {
                self->onTablesUpdated(tables);
            }
        });
        requestRun();
    }

    void stop()
    {
        if (m_listenerId) {
            m_worker->removeUpdateListener(m_listenerId);
            m_listenerId = 0;
        }
        m_listenedState.reset();
    }

    void onTablesUpdated(const QSet<QString> &tables)
    {
        if (m_tables.intersects(tables)) {
            requestRun();
        }
    }

    void requestRun()
    {
        if (m_running) {
            m_dirty = true;
            return;
        }
        if (m_scheduled) {
            return;
        }
        // A zero timer gathers the updates of one burst into one run.
        m_scheduled = true;
        std::weak_ptr<WatchedQuery> weak = this->shared_from_this();
        QTimer::singleShot(0, [weak] {
            if (auto self = weak.lock()) {
                self->m_scheduled = false;
                if (self->m_listenerId && !self->m_running) {
                    runLoop(self);
                }
            }
        });
    }

    static QCoro::Task<void> runLoop(std::shared_ptr<WatchedQuery> self)
    {
        self->m_running = true;
        do {
            self->m_dirty = false;
            std::optional<T> value;
            std::exception_ptr error;
            try {
                value.emplace(co_await self->m_run());
            } catch (...) {
                error = std::current_exception();
            }
            if (error) {
                self->deliverError(error);
            } else {
                self->deliver(*value);
            }
        } while (self->m_dirty && self->m_listenerId);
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
    QSet<QString> m_tables;
    Run m_run;
    std::weak_ptr<stream_detail::State<T>> m_state;
    std::shared_ptr<stream_detail::State<T>> m_listenedState;
    int m_listenerId = 0;
    bool m_scheduled = false;
    bool m_running = false;
    bool m_dirty = false;
};
