// The background threads that own one database file's SQLite connections:
// the writer, through which every statement that may write goes, and a
// reader with a read-only connection of its own, for watched queries and
// typed selects made outside transactions, so a long transaction of the
// writer does not hold them up (a private in-memory database has the writer
// only). A read waits for the writes called before it to end, so it sees
// them.
//
// One worker exists per database file in the process: acquire() returns the
// running worker of a path when there is one (a second AppDatabase on the
// same file joins it) and starts a new thread otherwise. Each acquire() is an
// opener that ends with release(); when the last opener lets go the worker
// shuts down: the jobs already queued run, the connection closes on its own
// thread, the thread ends, and every call still waiting resumes, with its
// job's outcome or with SqlError "The database is closed". Nothing is left
// waiting for an event loop that may never run again.
//
// Jobs run on each thread one at a time, in the order they were submitted.
// Before the writer's first job the worker opens the file and runs the
// opening steps (create or upgrade, version write, then the open hook); a
// failed opening fails that job and every later one with the same error. The
// reader opens the file when its first job comes, after the opening.
//
// The UI-side state that all openers of the file share lives here too, and
// is touched on the UI thread only (asserted): the transaction gate, the
// writes in flight, the calls in flight and the listeners of table updates.
#pragma once

#include "core/database/sql/sqlite_connection.h"
#include "core/database/table_updates.h"

#include <QHash>
#include <QObject>
#include <QThread>

#include <atomic>
#include <chrono>
#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class JobLane;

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
    // Called on the UI thread once the opening has ended (the version
    // written), with the stored version before opening (0 for none) and the
    // version the file has now.
    std::function<void(int before, int now)> opened;
};

// What committed writes changed: each table with its changed rows, or whole
// (raw SQL, too many rows, and the tables reached from a delete through the
// declared references, whose rows SQLite never changes here); everything: a
// change that no table names (a schema change).
struct UpdateNotice {
    struct Table {
        bool whole = false;
        QSet<qint64> rows;
    };
    QHash<QString, Table> tables;
    bool everything = false;

    bool touches(const QSet<QString> &read) const
    {
        if (everything) {
            return true;
        }
        for (auto it = tables.cbegin(); it != tables.cend(); ++it) {
            if (read.contains(it.key())) {
                return true;
            }
        }
        return false;
    }
    void merge(const UpdateNotice &other)
    {
        everything = everything || other.everything;
        for (auto it = other.tables.cbegin(); it != other.tables.cend(); ++it) {
            Table &table = tables[it.key()];
            table.whole = table.whole || it->whole;
            table.rows.unite(it->rows);
        }
    }
};

class DatabaseWorker : public std::enable_shared_from_this<DatabaseWorker> {
public:
    // One job in flight: shared by the coroutine that awaits it (UI thread)
    // and the job's thread, which fills it before the UI side reads it. The
    // job lives in the call (see WorkerCall), so handing a statement over
    // allocates the call and nothing else.
    struct Call {
        virtual ~Call() = default;
        // The job's thread: runs the job.
        virtual void run(SqliteConnection &connection) = 0;
        // UI thread, before the caller may go on without the outcome: the
        // job stops relying on arguments it reads in place (LentArgument).
        virtual void secureArguments() {}
        // The connection's access check while the job runs.
        SqliteConnection::AccessCheck check;
        std::coroutine_handle<> handle;
        std::exception_ptr error;
        // Set on the worker when the job has run.
        bool finished = false;
        // What the job committed, for the watched queries.
        TableChanges changes;
        // UI thread: the coroutine was resumed.
        bool resumed = false;
        // UI thread: the key of the call among the outstanding ones.
        quint64 sequence = 0;
        // Set on the writer: the file is open (the opening succeeded).
        bool opened = false;
        // Who hands the outcome over: while the submitting thread still
        // looks for it (Pending) the job's thread only marks it Done; once
        // that thread has gone back to its event loop (Waiting) the outcome
        // is posted to it.
        enum Handoff { Pending, Waiting, Done };
        std::atomic<int> handoff{Pending};
        // Holds the call from its submission until its outcome has been
        // taken: the queued job itself is a bare pointer to the call. The UI
        // thread lets go of it (or of the completion posted with it), so the
        // call and its job, made there, are freed there too: a block freed
        // on another thread waits for the lock of the allocator arena that
        // the UI thread allocates from.
        std::shared_ptr<Call> self;
    };
    enum class Lane { Writer, Reader };

    // Adds an opener of the file's worker, starting the worker if none runs.
    static std::shared_ptr<DatabaseWorker> acquire(const QString &path, OpeningSteps steps);
    // The opener lets go; the last one shuts the worker down (see above).
    void release();
    bool isClosed() const { return m_closed; }

    ~DatabaseWorker();
    DatabaseWorker(const DatabaseWorker &) = delete;
    DatabaseWorker &operator=(const DatabaseWorker &) = delete;

    const QString &path() const { return m_path; }
    // The writer's thread, and the reader's (the writer's when it has none).
    QThread *thread() const;
    QThread *readerThread() const;
    bool hasReader() const { return m_reader != nullptr; }

    // Queues the call's job for one of the threads. Then looks for its
    // outcome for a few microseconds: a short statement (one awaited after
    // another) is then taken at once and true returned, without a round
    // through the event loop. Otherwise, and whenever the caller has already
    // gone on that way for several milliseconds in a row (so that the event
    // loop gets its turn well within a frame), call->handle resumes on the UI
    // thread once the outcome arrives.
    bool submit(const std::shared_ptr<Call> &call, Lane lane = Lane::Writer);

    // ---- UI side: the order of reads after writes

    // The file has been opened by the writer.
    bool isOpened() const { return m_opened; }
    // A write (anything bound for the writer) begins when it is called and
    // ends when its task does; returns its ticket.
    quint64 beginWrite();
    void endWrite(quint64 ticket);
    // The ticket of the last write begun so far.
    quint64 lastWrite() const { return m_lastWrite; }
    // Every write up to ticket has ended.
    bool writesEnded(quint64 ticket) const { return m_writing.empty() || m_writing.front() > ticket; }
    // Resumes handle once writesEnded(ticket) (or the worker shuts down).
    void waitForWrites(quint64 ticket, std::coroutine_handle<> handle);

    // ---- UI side, shared by every opener of the file

    // Transactions hold the connection exclusively: while one is active,
    // statements of others wait here, in arrival order.
    class Gate {
    public:
        // The token of the active transaction, or null.
        const void *owner() const { return m_owner; }
        bool mayPass(const void *token) const { return m_owner ? token == m_owner : m_waiting.empty(); }
        void wait(std::coroutine_handle<> handle, const void *takesOwnershipAs);
        void take(const void *token);
        // Ends the active transaction and lets the waiting statements go,
        // up to the next transaction, which takes the gate.
        void release();
        // The worker shut down: every waiting statement goes on, to fail.
        void abandon();

    private:
        struct Waiter {
            std::coroutine_handle<> handle;
            const void *transaction; // non-null: a transaction that will own the gate
        };
        const void *m_owner = nullptr;
        std::deque<Waiter> m_waiting;
    };
    Gate &gate() { return m_gate; }

    // Called after every committed write with what it touched.
    using UpdateListener = std::function<void(const UpdateNotice &notice)>;
    int addUpdateListener(UpdateListener listener);
    void removeUpdateListener(int id);
    void notifyUpdates(const TableChanges &changes);

private:
    DatabaseWorker(QString path, OpeningSteps steps);
    void runOnWriter(Call &call);
    void runOnReader(Call &call);
    // The job's thread: runs the call's job and hands its outcome over.
    void runJob(Call *call, Lane lane);
    void openOnWorker();
    // The job's thread: hands the outcome of a finished job over; the call
    // is not touched afterwards.
    void deliver(Call *call);
    // UI thread: a job's outcome arrived; taken by the waiting coroutine.
    void complete(const std::shared_ptr<Call> &call);
    void take(const std::shared_ptr<Call> &call);
    void shutDown();

    QString m_path;
    OpeningSteps m_steps;
    std::unique_ptr<JobLane> m_writer;
    std::unique_ptr<JobLane> m_reader;
    QObject m_uiContext; // lives on the thread that created the worker

    // Writer thread only.
    SqliteConnection m_connection;
    bool m_openAttempted = false;
    std::exception_ptr m_openError;
    // Reader thread only.
    SqliteConnection m_readConnection;

    // UI thread only.
    int m_openers = 0;
    bool m_closed = false;
    bool m_opened = false;
    Gate m_gate;
    quint64 m_lastWrite = 0;
    // The tickets of the writes in progress, in ascending order (each new
    // ticket is the largest); usually one or two.
    std::vector<quint64> m_writing;
    std::multimap<quint64, std::coroutine_handle<>> m_readsWaiting;
    // Calls left to the event loop whose coroutine has not been resumed yet,
    // in submission order.
    std::map<quint64, std::shared_ptr<Call>> m_outstanding;
    quint64 m_nextCall = 1;
    // When the caller began going on without the event loop (outcomes taken
    // at once); reset once the loop has had its turn.
    std::optional<std::chrono::steady_clock::time_point> m_runStart;
    QHash<int, UpdateListener> m_updateListeners;
    int m_nextListenerId = 1;
};

// The error of every call on a database that has been closed.
std::exception_ptr databaseClosedError();

// co_await WorkerCall<R>(worker, fn, check): runs fn(connection) on the
// worker and resumes on the UI thread with its result or exception. A
// worker that has shut down fails the call at once. fn is moved into the
// call's shared state, which is everything the awaiter carries, so the
// awaiter itself is cheap to copy (GCC 12 copies an awaiter named in a
// co_await into the coroutine frame).
template <typename R> class WorkerCall {
    struct Empty {};
    using Value = std::conditional_t<std::is_void_v<R>, Empty, R>;
    struct ResultCall : DatabaseWorker::Call {
        std::optional<Value> value;
    };
    template <typename F> struct JobCall final : ResultCall {
        explicit JobCall(F &&f) : fn(std::move(f)) {}
        void run(SqliteConnection &connection) override
        {
            if constexpr (std::is_void_v<R>) {
                fn(connection);
            } else {
                this->value.emplace(fn(connection));
            }
        }
        void secureArguments() override
        {
            if constexpr (requires(F &f) { f.secureArguments(); }) {
                fn.secureArguments();
            }
        }
        F fn;
    };

public:
    template <typename F>
    WorkerCall(std::shared_ptr<DatabaseWorker> worker, F &&fn, SqliteConnection::AccessCheck check = {},
               DatabaseWorker::Lane lane = DatabaseWorker::Lane::Writer)
        : m_worker(std::move(worker)), m_lane(lane)
    {
        auto call = std::make_shared<JobCall<std::decay_t<F>>>(std::decay_t<F>(std::forward<F>(fn)));
        call->check = std::move(check);
        m_call = std::move(call);
    }

    bool await_ready()
    {
        if (m_worker->isClosed()) {
            m_call->error = databaseClosedError();
            return true;
        }
        return false;
    }
    bool await_suspend(std::coroutine_handle<> handle)
    {
        m_call->handle = handle;
        return !m_worker->submit(m_call, m_lane);
    }
    // Before the caller goes on while the call waits to be submitted.
    void secureArguments() { m_call->secureArguments(); }
    R await_resume()
    {
        if (m_call->error) {
            std::rethrow_exception(m_call->error);
        }
        if constexpr (!std::is_void_v<R>) {
            return std::move(*m_call->value);
        }
    }

private:
    std::shared_ptr<DatabaseWorker> m_worker;
    DatabaseWorker::Lane m_lane;
    std::shared_ptr<ResultCall> m_call;
};

// co_await WritesEnded{worker, ticket}: until every write up to ticket has
// ended (at once when they have, or when the worker has shut down).
struct WritesEnded {
    DatabaseWorker *worker;
    quint64 ticket;

    bool await_ready() const { return worker->isClosed() || worker->writesEnded(ticket); }
    void await_suspend(std::coroutine_handle<> handle) { worker->waitForWrites(ticket, handle); }
    void await_resume() const noexcept {}
};

// A write's ticket for the length of a scope (a coroutine frame).
class WriteTicket {
public:
    explicit WriteTicket(DatabaseWorker *worker) : m_worker(worker), m_ticket(worker ? worker->beginWrite() : 0) {}
    ~WriteTicket()
    {
        if (m_worker) {
            m_worker->endWrite(m_ticket);
        }
    }
    WriteTicket(const WriteTicket &) = delete;
    WriteTicket &operator=(const WriteTicket &) = delete;

private:
    DatabaseWorker *m_worker;
    quint64 m_ticket;
};
