// Worker threads per database file, the opening of the file, the shutdown
// that ends every call, the transaction gate and table-update listeners.
#include "core/database/database_worker.h"

#include "core/database/job_lane.h"

#include "core/database/sql/conversions.h"
#include "core/database/sql/sql_exceptions.h"
#include "core/database/tables/registry.h"
#include "core/database/ui_thread.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>

#include <algorithm>
#include <chrono>

namespace {

// A commit waits this long for reads of the file to end, and a read for a
// commit (a transaction that outgrew SQLite's cache holds the file locked
// until it commits).
constexpr int kWriterBusyTimeoutMs = 10000;
constexpr int kReaderBusyTimeoutMs = 60000;
// How long the UI thread looks for the outcome of a statement it just handed
// over before it goes back to its event loop. Looking longer, giving the
// processor away between looks, or sleeping until the worker wakes it all
// measured slower on a busy machine: a thread that spins or yields there
// waits for a processor when the outcome comes, and a wake-up costs more
// than most statements.
constexpr std::chrono::microseconds kLookForOutcome{30};
// Outcomes taken at once let the awaiting coroutine go on without the event
// loop; for at most this long in a row, then the loop gets its turn (a
// frame is 16 ms).
constexpr std::chrono::microseconds kRunWithoutEventLoop{8000};

QMutex g_registryMutex;
QHash<QString, std::weak_ptr<DatabaseWorker>> g_registry;

QString registryKey(const QString &path)
{
    if (path == QLatin1String(":memory:") || path.isEmpty()) {
        return {}; // private databases are never shared
    }
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

void unregister(const QString &path, const DatabaseWorker *worker)
{
    QMutexLocker lock(&g_registryMutex);
    const auto it = g_registry.find(registryKey(path));
    if (it != g_registry.end()) {
        const auto registered = it->lock();
        if (!registered || registered.get() == worker) {
            g_registry.erase(it);
        }
    }
}

} // namespace

std::exception_ptr databaseClosedError()
{
    return std::make_exception_ptr(SqlError(QStringLiteral("The database is closed")));
}

std::shared_ptr<DatabaseWorker> DatabaseWorker::acquire(const QString &path, OpeningSteps steps)
{
    assertUiThread("The database worker");
    pinLocalTimeZone();
    const QString key = registryKey(path);
    QMutexLocker lock(&g_registryMutex);
    std::shared_ptr<DatabaseWorker> worker;
    if (!key.isEmpty()) {
        worker = g_registry.value(key).lock();
    }
    if (!worker || worker->m_closed) {
        worker.reset(new DatabaseWorker(path, std::move(steps)));
        if (!key.isEmpty()) {
            g_registry.insert(key, worker);
        }
    }
    ++worker->m_openers;
    return worker;
}

DatabaseWorker::DatabaseWorker(QString path, OpeningSteps steps)
    : m_path(std::move(path)), m_steps(std::move(steps)),
      m_writer(std::make_unique<JobLane>(QStringLiteral("database worker")))
{
    if (!registryKey(m_path).isEmpty()) {
        m_reader = std::make_unique<JobLane>(QStringLiteral("database reader"));
        m_reader->start();
    }
    m_writer->start();
}

QThread *DatabaseWorker::thread() const
{
    return m_writer.get();
}

QThread *DatabaseWorker::readerThread() const
{
    return m_reader ? m_reader.get() : m_writer.get();
}

DatabaseWorker::~DatabaseWorker()
{
    shutDown();
}

void DatabaseWorker::release()
{
    assertUiThread("The database worker");
    // Calls resumed by the shutdown may drop the last other reference.
    const auto keepAlive = shared_from_this();
    if (m_openers > 0 && --m_openers == 0) {
        shutDown();
    }
}

void DatabaseWorker::shutDown()
{
    if (m_closed) {
        return;
    }
    assertUiThread("The database worker");
    m_closed = true;
    unregister(m_path, this);

    // The jobs queued before this one run to their end (nothing a caller
    // handed over is dropped); then each connection closes on its own thread.
    if (m_reader) {
        m_reader->finish([this] { m_readConnection.close(); });
    }
    m_writer->finish([this] { m_connection.close(); });

    // The completions of those jobs may still sit in the UI thread's event
    // queue, whose loop may never run again: every call resumes here, with
    // its job's outcome, or failing when its job never ran. Calls made while
    // they resume fail at once.
    const auto outstanding = std::exchange(m_outstanding, {});
    for (const auto &[id, call] : outstanding) {
        if (call->resumed) {
            continue;
        }
        if (!call->finished && !call->error) {
            call->error = databaseClosedError();
        }
        call->resumed = true;
        call->handle.resume();
    }
    m_gate.abandon();
    const auto reads = std::exchange(m_readsWaiting, {});
    for (const auto &[ticket, handle] : reads) {
        handle.resume();
    }
}

bool DatabaseWorker::submit(const std::shared_ptr<Call> &call, Lane lane)
{
    assertUiThread("The database worker");
    call->sequence = m_nextCall++;
    call->self = call;
    // The job is two pointers, which a std::function holds without
    // allocating.
    if (lane == Lane::Reader && m_reader) {
        m_reader->post([this, job = call.get()] { runJob(job, Lane::Reader); });
    } else {
        m_writer->post([this, job = call.get()] { runJob(job, Lane::Writer); });
    }

    // A caller that awaits statement after statement finds each outcome
    // within microseconds: taking it here spares both threads the wake-up of
    // a round through the event loop. Each wait is far below a frame, and so
    // is a run of them: once the caller has gone on without the event loop
    // for kRunWithoutEventLoop, the outcome goes through the loop.
    const auto start = std::chrono::steady_clock::now();
    if (!m_runStart) {
        m_runStart = start;
        // Runs when the event loop next gets its turn: the run has ended.
        QMetaObject::invokeMethod(&m_uiContext, [this] { m_runStart.reset(); }, Qt::QueuedConnection);
    }
    if (start - *m_runStart < kRunWithoutEventLoop) {
        const auto until = start + kLookForOutcome;
        do {
            if (call->handoff.load(std::memory_order_acquire) == Call::Done) {
                take(call);
                return true;
            }
        } while (std::chrono::steady_clock::now() < until);
    }
    // The caller goes on without the outcome: the job must not read its
    // arguments in place from now on.
    call->secureArguments();
    // Only a call that goes back to the event loop can be left waiting when
    // the worker shuts down: such calls are the outstanding ones.
    m_outstanding.emplace(call->sequence, call);
    int expected = Call::Pending;
    if (!call->handoff.compare_exchange_strong(expected, Call::Waiting, std::memory_order_acq_rel)) {
        take(call); // done meanwhile
        return true;
    }
    return false;
}

void DatabaseWorker::runJob(Call *job, Lane lane)
{
    if (lane == Lane::Reader) {
        runOnReader(*job);
    } else {
        runOnWriter(*job);
    }
    deliver(job);
}

void DatabaseWorker::deliver(Call *call)
{
    // The outcome goes to the UI thread's event loop unless the UI thread is
    // still looking for it: then that thread takes the outcome and lets go
    // of the call's hold on itself. The completion runs only while the
    // worker lives: its UI context goes with it, and with it the completions
    // not delivered.
    int expected = Call::Pending;
    if (call->handoff.compare_exchange_strong(expected, Call::Done, std::memory_order_acq_rel)) {
        return;
    }
    QMetaObject::invokeMethod(
        &m_uiContext, [this, call = std::move(call->self)] { complete(call); }, Qt::QueuedConnection);
}

quint64 DatabaseWorker::beginWrite()
{
    assertUiThread("The database worker");
    m_writing.push_back(++m_lastWrite);
    return m_lastWrite;
}

void DatabaseWorker::endWrite(quint64 ticket)
{
    assertUiThread("The database worker");
    const auto found = std::find(m_writing.begin(), m_writing.end(), ticket);
    if (found != m_writing.end()) {
        m_writing.erase(found);
    }
    while (!m_readsWaiting.empty() && writesEnded(m_readsWaiting.begin()->first)) {
        const auto handle = m_readsWaiting.begin()->second;
        m_readsWaiting.erase(m_readsWaiting.begin());
        handle.resume();
    }
}

void DatabaseWorker::waitForWrites(quint64 ticket, std::coroutine_handle<> handle)
{
    assertUiThread("The database worker");
    m_readsWaiting.emplace(ticket, handle);
}

void DatabaseWorker::complete(const std::shared_ptr<Call> &call)
{
    if (call->resumed) {
        return;
    }
    take(call);
    call->handle.resume();
}

void DatabaseWorker::take(const std::shared_ptr<Call> &call)
{
    // Taken at once: the job's thread left the call's hold on itself here.
    call->self.reset();
    m_outstanding.erase(call->sequence);
    m_opened = m_opened || call->opened;
    call->resumed = true;
    notifyUpdates(call->changes);
}

void DatabaseWorker::runOnWriter(Call &call)
{
    if (!m_openAttempted) {
        m_openAttempted = true;
        try {
            openOnWorker();
        } catch (...) {
            m_openError = std::current_exception();
        }
    }
    try {
        if (m_openError) {
            std::rethrow_exception(m_openError);
        }
        call.opened = true;
        m_connection.setAccessCheck(std::exchange(call.check, {}));
        call.run(m_connection);
    } catch (...) {
        call.error = std::current_exception();
    }
    m_connection.setAccessCheck({});
    // Committed is committed, whether or not the job failed afterwards.
    call.changes = m_connection.takeChanges();
    m_connection.takeReads();
    call.finished = true;
}

void DatabaseWorker::runOnReader(Call &call)
{
    try {
        if (!m_readConnection.isOpen()) {
            // Opened after the writer's opening (the reads wait for it): the
            // file exists and has its schema. A read that finds the file
            // locked for a commit waits for it.
            m_readConnection.open(m_path, SqliteConnection::Access::ReadOnly, kReaderBusyTimeoutMs);
        }
        call.run(m_readConnection);
    } catch (...) {
        call.error = std::current_exception();
    }
    m_readConnection.takeChanges();
    m_readConnection.takeReads();
    call.finished = true;
}

void DatabaseWorker::openOnWorker()
{
    SqliteConnection::setTempDirectoryOnce(QDir::tempPath());
    const QFileInfo file(m_path);
    if (m_path != QLatin1String(":memory:")) {
        QDir().mkpath(file.absolutePath());
    }
    m_connection.open(m_path, SqliteConnection::Access::ReadWrite, kWriterBusyTimeoutMs);

    const auto versionRows = m_connection.query(QStringLiteral("PRAGMA user_version"));
    const int before = versionRows.isEmpty() ? 0 : int(std::get<qint64>(versionRows.first().begin().value()));
    int now = m_steps.schemaVersion;
    // The version is a literal of the program, not outside input.
    const auto writeVersion = [&] { m_connection.execute(QStringLiteral("PRAGMA user_version = %1").arg(now)); };
    if (before == 0) {
        // A new file is made in one transaction: one commit rather than one
        // per table and seed step, and a failure leaves nothing half made.
        m_connection.execute(QStringLiteral("BEGIN"));
        try {
            if (m_steps.create) {
                m_steps.create(m_connection);
            }
            writeVersion();
            m_connection.execute(QStringLiteral("COMMIT"));
        } catch (...) {
            if (m_connection.inTransaction()) {
                m_connection.execute(QStringLiteral("ROLLBACK"));
            }
            throw;
        }
    } else if (before != now) {
        if (m_steps.upgrade) {
            now = m_steps.upgrade(m_connection, before, now);
        }
        if (before != now) {
            writeVersion();
        }
    }
    // What the opening wrote is the file as every later statement finds it.
    m_connection.takeChanges();
    m_connection.takeReads();
    if (m_steps.opened) {
        QMetaObject::invokeMethod(&m_uiContext, [opened = m_steps.opened, before, now] { opened(before, now); },
                                  Qt::QueuedConnection);
    }
}

void DatabaseWorker::Gate::wait(std::coroutine_handle<> handle, const void *takesOwnershipAs)
{
    assertUiThread("The transaction gate");
    m_waiting.push_back({handle, takesOwnershipAs});
}

void DatabaseWorker::Gate::take(const void *token)
{
    assertUiThread("The transaction gate");
    m_owner = token;
}

void DatabaseWorker::Gate::release()
{
    assertUiThread("The transaction gate");
    m_owner = nullptr;
    while (!m_owner && !m_waiting.empty()) {
        const Waiter next = m_waiting.front();
        m_waiting.pop_front();
        if (next.transaction) {
            m_owner = next.transaction;
        }
        next.handle.resume();
    }
}

void DatabaseWorker::Gate::abandon()
{
    assertUiThread("The transaction gate");
    m_owner = nullptr;
    while (!m_waiting.empty()) {
        const Waiter next = m_waiting.front();
        m_waiting.pop_front();
        next.handle.resume();
    }
}

int DatabaseWorker::addUpdateListener(UpdateListener listener)
{
    assertUiThread("The table-update listeners");
    const int id = m_nextListenerId++;
    m_updateListeners.insert(id, std::move(listener));
    return id;
}

void DatabaseWorker::removeUpdateListener(int id)
{
    assertUiThread("The table-update listeners");
    m_updateListeners.remove(id);
}

void DatabaseWorker::notifyUpdates(const TableChanges &changes)
{
    assertUiThread("The table-update listeners");
    if (changes.isEmpty()) {
        return; // a read, or a write inside a transaction that has not committed yet
    }
    UpdateNotice notice;
    notice.everything = changes.everything();
    QList<TableUpdate> updates;
    for (auto it = changes.tables().cbegin(); it != changes.tables().cend(); ++it) {
        // A write that changed no row changed nothing, its references included.
        if (it->changed()) {
            updates.append({it.key(), it->kind});
            notice.tables.insert(it.key(), UpdateNotice::Table{it->whole, it->rows});
        }
    }
    for (const TableUpdate &update : widenByReferences(updates, declaredReferences())) {
        if (!notice.tables.contains(update.table)) {
            notice.tables.insert(update.table, UpdateNotice::Table{true, {}});
        }
    }
    if (notice.tables.isEmpty() && !notice.everything) {
        return;
    }
    // Copy: a listener may add or remove listeners.
    const auto listeners = m_updateListeners;
    for (auto it = listeners.cbegin(); it != listeners.cend(); ++it) {
        if (m_updateListeners.contains(it.key())) {
            it.value()(notice);
        }
    }
}
