// The live side of a watch stream: while the stream has listeners the query
// runs once at once and again after every committed write that touches a
// table it reads. Which tables it reads is what SQLite reported for its last
// run. Runs go to the database's reader; results arrive on the UI thread.
// Updates that come while a run is scheduled or in flight cause one more run
// (if the run read a table they touch), not one per update.
//
// A query that can be patched (a typed select of one table, see
// watched_rows.h) keeps its last result: when only rows of its table changed,
// and the update hook named them, it re-reads just those rows and patches the
// result, emitting only when the result changed. Anything else (raw SQL, a
// delete that reaches the table through a declared reference, more rows than
// are worth following, a schema change, a failed run) runs the query whole.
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

#include <optional>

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

// A patch of a kept result: the new result (unchanged when the changed rows
// left it as it was), or nothing when the query must run whole.
template <typename State> struct Patched {
    std::optional<State> state;
    bool unchanged = false;
};

// T is what the stream emits; State what a run keeps (T itself, or T with
// what patching needs beside it, exposing T as value()).
template <typename T, typename State = T>
class WatchedQuery : public std::enable_shared_from_this<WatchedQuery<T, State>> {
public:
    using Run = std::function<QCoro::Task<WatchResult<State>>()>;
    using Patch = std::function<QCoro::Task<Patched<State>>(State last, QSet<qint64> rows)>;

    // A null worker (a closed database) gives a stream whose runs fail.
    // With a patch, changes that only touch rows of patchTable patch the
    // last result.
    static Stream<T> create(std::shared_ptr<DatabaseWorker> worker, Run run, Patch patch = {},
                            QString patchTable = {})
    {
        auto query = std::shared_ptr<WatchedQuery>(new WatchedQuery(std::move(worker), std::move(run)));
        query->m_patch = std::move(patch);
        query->m_patchTable = std::move(patchTable);
        auto state = std::make_shared<stream_detail::State<T>>();
        query->m_state = state;
        state->onFirstListener = [query] { query->start(); };
        state->onLastListenerGone = [query] { query->stop(); };
        return Stream<T>(state);
    }

    ~WatchedQuery() { stop(); }

private:
    WatchedQuery(std::shared_ptr<DatabaseWorker> worker, Run run) : m_worker(std::move(worker)), m_run(std::move(run)) {}

    static const T &valueOf(const State &state)
    {
        if constexpr (std::is_same_v<T, State>) {
            return state;
        } else {
            return state.value();
        }
    }

    void start()
    {
        if (m_listening) {
            return;
        }
        m_listening = true;
        m_listenedState = m_state.lock();
        // What was kept while nobody listened may be stale.
        m_last.reset();
        m_wholeNeeded = true;
        m_rows.clear();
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
            m_noticed.merge(notice);
        } else if (take(notice)) {
            requestRun();
        }
    }

    // Books what a notice asks of the next run; false when it does not
    // touch this query.
    bool take(const UpdateNotice &notice)
    {
        if (!notice.touches(m_tables)) {
            return false;
        }
        const auto table = notice.tables.constFind(m_patchTable);
        const bool onlyRowsOfItsTable = m_patch && !notice.everything && table != notice.tables.constEnd() &&
                                        !table->whole && m_tables == QSet<QString>{m_patchTable};
        if (onlyRowsOfItsTable) {
            m_rows.unite(table->rows);
            if (m_rows.size() > TableChanges::kMaxRows) {
                m_wholeNeeded = true;
            }
        } else {
            m_wholeNeeded = true;
        }
        return true;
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
            const bool whole = self->m_wholeNeeded || !self->m_last;
            const QSet<qint64> rows = std::exchange(self->m_rows, {});
            self->m_wholeNeeded = false;
            WatchResult<State> result;
            bool unchanged = false;
            try {
                std::optional<Patched<State>> patched;
                if (!whole) {
                    // Handed over, so the patch may own the only copy of it.
                    // (The task is a named local: GCC 12 keeps the arguments
                    // of a call inside a co_await expression alive, copied,
                    // until the coroutine resumes.)
                    QCoro::Task<Patched<State>> patch = self->m_patch(std::move(*self->m_last), rows);
                    self->m_last.reset();
                    patched.emplace(co_await std::move(patch));
                }
                if (patched && patched->state) {
                    unchanged = patched->unchanged;
                    result.value = std::move(patched->state);
                } else {
                    QCoro::Task<WatchResult<State>> run = self->m_run();
                    result = co_await std::move(run);
                    self->m_tables = std::move(result.reads);
                }
            } catch (...) {
                // The database is closed or failed to open: nothing was read.
                result.error = std::current_exception();
            }
            self->m_last = std::move(result.value);
            again = self->take(std::exchange(self->m_noticed, {}));
            if (result.error) {
                self->deliverError(result.error);
            } else if (!unchanged) {
                self->deliver(valueOf(*self->m_last));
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
    Patch m_patch;
    QString m_patchTable;
    // The tables the last run read.
    QSet<QString> m_tables;
    // The result of the last run, to patch.
    std::optional<State> m_last;
    // What the next run must do: run whole, or re-read these rows.
    bool m_wholeNeeded = true;
    QSet<qint64> m_rows;
    // Updates that arrived while a run was in flight.
    UpdateNotice m_noticed;
    std::weak_ptr<stream_detail::State<T>> m_state;
    std::shared_ptr<stream_detail::State<T>> m_listenedState;
    int m_listenerId = 0;
    bool m_listening = false;
    bool m_scheduled = false;
    bool m_running = false;
};
