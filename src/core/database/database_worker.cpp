// Worker threads per database file, the opening of the file, the
// transaction gate and table-update listeners.
#include "core/database/database_worker.h"

#include "core/database/tables/registry.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>


namespace {

QMutex g_registryMutex;
QHash<QString, std::weak_ptr<DatabaseWorker>> g_registry;

QString registryKey(const QString &path)
{
    if (path == QLatin1String(":memory:") || path.isEmpty()) {
        return {}; // private databases are never shared
    }
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// A QObject on the calling thread, to run completions there.
QObject *contextForCurrentThread()
{
    static thread_local std::unique_ptr<QObject> context;
    if (!context) {
        context = std::make_unique<QObject>();
    }
    return context.get();
}

} // namespace

std::shared_ptr<DatabaseWorker> DatabaseWorker::acquire(const QString &path, OpeningSteps steps)
{
    const QString key = registryKey(path);
    QMutexLocker lock(&g_registryMutex);
    if (!key.isEmpty()) {
        if (auto running = g_registry.value(key).lock()) {
            return running;
        }
    }
    std::shared_ptr<DatabaseWorker> worker(new DatabaseWorker(path, std::move(steps)));
    if (!key.isEmpty()) {
        g_registry.insert(key, worker);
    }
    return worker;
}

DatabaseWorker::DatabaseWorker(QString path, OpeningSteps steps)
    : m_path(std::move(path)), m_steps(std::move(steps)), m_thread(std::make_unique<QThread>())
{
    m_thread->setObjectName(QStringLiteral("database worker"));
    m_workerContext = new QObject;
    m_workerContext->moveToThread(m_thread.get());
    m_thread->start();
}

DatabaseWorker::~DatabaseWorker()
{
    {
        QMutexLocker lock(&g_registryMutex);
        const QString key = registryKey(m_path);
        const auto it = g_registry.constFind(key);
        if (it != g_registry.constEnd() && it->expired()) {
            g_registry.erase(it);
        }
    }
    // The connection is closed on its own thread, after the jobs before it.
    QMetaObject::invokeMethod(
        m_workerContext, [this] { m_connection.close(); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_workerContext;
}

void DatabaseWorker::submit(Job job, std::function<void()> done)
{
    QPointer<QObject> doneContext = contextForCurrentThread();
    QMetaObject::invokeMethod(
        m_workerContext,
        [this, job = std::move(job), done = std::move(done), doneContext]() mutable {
            runOnWorker(job);
            if (doneContext) {
                QMetaObject::invokeMethod(doneContext, std::move(done), Qt::QueuedConnection);
            } else {
                // The submitting thread has ended. `done` may hold the last
                // reference to this worker, whose destructor must not run on
                // its own thread: leave it alone.
                new std::function<void()>(std::move(done));
            }
        },
        Qt::QueuedConnection);
}

void DatabaseWorker::runOnWorker(const Job &job)
{
    if (!m_openAttempted) {
        m_openAttempted = true;
        try {
            openOnWorker();
        } catch (...) {
            m_openError = std::current_exception();
        }
    }
    job(m_openError ? nullptr : &m_connection, m_openError);
}

void DatabaseWorker::openOnWorker()
{
    SqliteConnection::setTempDirectoryOnce(QDir::tempPath());
    const QFileInfo file(m_path);
    if (m_path != QLatin1String(":memory:")) {
        QDir().mkpath(file.absolutePath());
    }
    m_connection.open(m_path);

    const auto versionRows = m_connection.query(QStringLiteral("PRAGMA user_version"));
    const int before = versionRows.isEmpty() ? 0 : int(std::get<qint64>(versionRows.first().begin().value()));
    int now = m_steps.schemaVersion;
    if (before == 0) {
        if (m_steps.create) {
            m_steps.create(m_connection);
        }
    } else if (before != now && m_steps.upgrade) {
        now = m_steps.upgrade(m_connection, before, now);
    }
    if (m_steps.opened) {
        QMetaObject::invokeMethod(&m_uiContext, [opened = m_steps.opened, before, now] { opened(before, now); },
                                  Qt::QueuedConnection);
    }
    if (before != now) {
        // The version is a literal of the program, not outside input.
        m_connection.execute(QStringLiteral("PRAGMA user_version = %1").arg(now));
    }
}

void DatabaseWorker::Gate::wait(std::coroutine_handle<> handle, const void *takesOwnershipAs)
{
    m_waiting.push_back({handle, takesOwnershipAs});
}

void DatabaseWorker::Gate::release()
{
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

int DatabaseWorker::addUpdateListener(UpdateListener listener)
{
    const int id = m_nextListenerId++;
    m_updateListeners.insert(id, std::move(listener));
    return id;
}

void DatabaseWorker::removeUpdateListener(int id)
{
    m_updateListeners.remove(id);
}

void DatabaseWorker::notifyUpdates(const QList<TableUpdate> &updates)
{
    if (updates.isEmpty()) {
        return;
    }
    const QSet<QString> tables = affectedTables(updates, declaredReferences());
    // Copy: a listener may add or remove listeners.
    const auto listeners = m_updateListeners;
    for (auto it = listeners.cbegin(); it != listeners.cend(); ++it) {
        if (m_updateListeners.contains(it.key())) {
            it.value()(tables);
        }
    }
}
