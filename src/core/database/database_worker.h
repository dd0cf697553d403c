// The background thread that owns one database file's SQLite connection.
//
// One worker exists per database file in the process: acquire() returns the
// running worker of a path when there is one (a second AppDatabase on the
// same file joins it) and starts a new thread otherwise; the worker stops
// when the last holder lets go. Jobs run on the worker thread one at a time,
// in the order they were submitted. Before the first job the worker opens
// the file and runs the opening steps (create or upgrade, version write);
// a failed opening fails that job and every later one with the same error.
//
// The UI-side state that all openers of the file share lives here too, and
// is touched on the UI thread only: the transaction gate and the listeners
// of table updates.
#pragma once

#include "core/database/sql/sqlite_connection.h"
#include "core/database/table_updates.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

// What runs while the file opens, on the worker thread, before any other
// statement, bypassing the tenant write guard.
struct OpeningSteps {
    int schemaVersion = 0;
    // Creates a file that has no version yet (tables, then seeds).
    std::function<void(SqliteConnection &)> create;
    // Brings a file of another version to schemaVersion; returns the version
    // the file has afterwards (an earlier one when a step failed and is to be
    // retried at the next opening).
    std::function<int(SqliteConnection &, int from, int to)> upgrade;
    // Called on the UI thread after opening, with the stored version before
    // opening (0 for none) and the version the file has now.
    std::function<void(int before, int now)> opened;
};

class DatabaseWorker {
public:
    // A job gets the open connection, or null and the opening's error.
    using Job = std::function<void(SqliteConnection *connection, std::exception_ptr openError)>;

    static std::shared_ptr<DatabaseWorker> acquire(const QString &path, OpeningSteps steps);
    ~DatabaseWorker();
    DatabaseWorker(const DatabaseWorker &) = delete;
    DatabaseWorker &operator=(const DatabaseWorker &) = delete;

    const QString &path() const { return m_path; }
    QThread *thread() const { return m_thread.get(); }

    // Queues a job; `done` runs afterwards on the thread that submitted.
    void submit(Job job, std::function<void()> done);

    // ---- UI side, shared by every opener of the file

    // Transactions hold the connection exclusively: while one is active,
    // statements of others wait here, in arrival order.
    class Gate {
    public:
        // The token of the active transaction, or null.
        const void *owner() const { return m_owner; }
        bool mayPass(const void *token) const { return m_owner ? token == m_owner : m_waiting.empty(); }
        void wait(std::coroutine_handle<> handle, const void *takesOwnershipAs);
        void take(const void *token) { m_owner = token; }
        // Ends the active transaction and lets the waiting statements go,
        // up to the next transaction, which takes the gate.
        void release();

    private:
        struct Waiter {
            std::coroutine_handle<> handle;
            const void *transaction; // non-null: a transaction that will own the gate
        };
        const void *m_owner = nullptr;
        std::deque<Waiter> m_waiting;
    };
    Gate &gate() { return m_gate; }

    // Table updates after a write completed; listeners get the widened set.
    using UpdateListener = std::function<void(const QSet<QString> &tables)>;
    int addUpdateListener(UpdateListener listener);
    void removeUpdateListener(int id);
    void notifyUpdates(const QList<TableUpdate> &updates);

private:
    DatabaseWorker(QString path, OpeningSteps steps);
    void runOnWorker(const Job &job);
    void openOnWorker();

    QString m_path;
    OpeningSteps m_steps;
    std::unique_ptr<QThread> m_thread;
    QObject *m_workerContext = nullptr; // lives on the worker thread
    QObject m_uiContext;                // lives on the thread that created the worker

    // Worker thread only.
    SqliteConnection m_connection;
    bool m_openAttempted = false;
    std::exception_ptr m_openError;

    // UI thread only.
    Gate m_gate;
    QHash<int, UpdateListener> m_updateListeners;
    int m_nextListenerId = 1;
};

// co_await DatabaseWorker::call(worker, fn): runs fn(connection) on the
// worker and resumes on the awaiting thread with its result or exception.
template <typename R> class WorkerCall {
public:
    WorkerCall(std::shared_ptr<DatabaseWorker> worker, std::function<R(SqliteConnection &)> fn)
        : m_worker(std::move(worker)), m_fn(std::move(fn)), m_state(std::make_shared<State>())
    {
    }

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        auto state = m_state;
        // The call holds the worker, so the thread outlives the job.
        auto worker = m_worker;
        m_worker->submit(
            [fn = std::move(m_fn), state](SqliteConnection *connection, std::exception_ptr openError) {
                try {
                    if (openError) {
                        std::rethrow_exception(openError);
                    }
                    if constexpr (std::is_void_v<R>) {
                        fn(*connection);
                    } else {
                        state->value.emplace(fn(*connection));
                    }
                } catch (...) {
                    state->error = std::current_exception();
                }
            },
            [handle, worker]() mutable {
                worker.reset();
                handle.resume();
            });
    }
    R await_resume()
    {
        if (m_state->error) {
            std::rethrow_exception(m_state->error);
        }
        if constexpr (!std::is_void_v<R>) {
            return std::move(*m_state->value);
        }
    }

private:
    struct Empty {};
    struct State {
        std::optional<std::conditional_t<std::is_void_v<R>, Empty, R>> value;
        std::exception_ptr error;
    };
    std::shared_ptr<DatabaseWorker> m_worker;
    std::function<R(SqliteConnection &)> m_fn;
    std::shared_ptr<State> m_state;
};
