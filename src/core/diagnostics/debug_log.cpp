// The ring, the batching and the file writes of the diagnostic log. File work
// runs on the log's own I/O thread, one step at a time.
#include "core/diagnostics/debug_log.h"

#include "platform/clock.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <optional>

namespace {

const QString kFolder = QStringLiteral("diagnostica");
const QString kCurrentName = QStringLiteral("vantoro-debug.log");
const QString kPreviousName = QStringLiteral("vantoro-debug.1.log");

// One write step: rotate when the batch would take the file past the limit,
// then append. Failures lose this batch only; the next one tries again.
void writeBatch(const QString &currentPath, const QString &previousPath, const QByteArray &batch)
{
    const QFileInfo current(currentPath);
    if (current.exists() && current.size() + batch.size() > DebugLog::rotationBytes) {
        QFile::remove(previousPath);
        QFile::rename(currentPath, previousPath);
    }
    QFile file(currentPath);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        file.write(batch);
        file.flush();
    }
}

std::optional<QString> readFiles(const QString &currentPath, const QString &previousPath)
{
    QString text;
    for (const QString &path : {previousPath, currentPath}) {
        QFile file(path);
        if (!file.exists()) {
            continue;
        }
        if (!file.open(QIODevice::ReadOnly)) {
            return std::nullopt;
        }
        text += QString::fromUtf8(file.readAll());
    }
    return text;
}

} // namespace

DebugLog &DebugLog::instance()
{
    // Never destroyed: hooks may still add lines while the process ends.
    static DebugLog *log = new DebugLog;
    return *log;
}

DebugLog::DebugLog(QObject *parent)
    : QObject(parent), m_flushTimer(Clock::instance().createTimer([this] {
          auto task = flush();
          Q_UNUSED(task);
      }))
{
    m_io.setMaxThreadCount(1);
}

DebugLog::~DebugLog()
{
    m_io.waitForDone();
}

bool DebugLog::init()
{
    return init(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

bool DebugLog::init(const QString &appSupportDir)
{
    QString error;
    const QString folder = QDir(appSupportDir).filePath(kFolder);
    if (appSupportDir.isEmpty()) {
        error = QStringLiteral("cartella dei dati dell'applicazione non disponibile");
    } else if (!QDir().mkpath(folder)) {
        error = QStringLiteral("impossibile creare la cartella %1").arg(QDir::toNativeSeparators(folder));
    }
    if (!error.isEmpty()) {
        m_currentFile.clear();
        m_previousFile.clear();
        // Straight into memory: this line is neither redacted nor queued.
        appendToRing(formatLine(Clock::instance().now(), QStringLiteral("registro"),
                                QStringLiteral("file non disponibile, solo memoria: ") + error));
        return false;
    }
    m_currentFile = QDir(folder).filePath(kCurrentName);
    m_previousFile = QDir(folder).filePath(kPreviousName);
    return true;
}

void DebugLog::add(const QString &category, const QString &text)
{
    const QDateTime time = Clock::instance().now();
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, time, category, text] { store(time, category, text); }, Qt::QueuedConnection);
        return;
    }
    store(time, category, text);
}

void DebugLog::store(const QDateTime &time, const QString &category, const QString &text)
{
    const QString line = formatLine(time, category, redact(text));
    appendToRing(line);
    if (m_currentFile.isEmpty()) {
        return;
    }
    m_pending.append(line);
    if (!m_flushTimer->isActive()) {
        m_flushTimer->start(flushDelayMs);
    }
}

void DebugLog::appendToRing(QString line)
{
    m_ring.push_back(std::move(line));
    while (m_ring.size() > static_cast<std::size_t>(ringCapacity)) {
        m_ring.pop_front();
    }
}

QString DebugLog::takeBatch()
{
    if (m_pending.isEmpty()) {
        return QString();
    }
    QString batch = m_pending.join(QLatin1Char('\n')) + QLatin1Char('\n');
    m_pending.clear();
    return batch;
}

QString DebugLog::formatLine(const QDateTime &time, const QString &category, const QString &text)
{
    QString indented = text;
    indented.replace(QLatin1Char('\n'), QStringLiteral("\n    "));
    // QDateTime has millisecond precision, so the optional microsecond digits
    // never appear.
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QStringLiteral(" [") + category +
           QStringLiteral("] ") + indented;
}

QCoro::Task<> DebugLog::flush()
{
    const QString batch = takeBatch();
    const QString current = m_currentFile;
    const QString previous = m_previousFile;
    // Even an empty step is queued, so that awaiting it waits for every write
    // scheduled before. (The future is a named variable: GCC 12 mishandles
    // capturing lambdas that are temporaries of a co_await expression.)
    const QFuture<void> step = QtConcurrent::run(&m_io, [current, previous, bytes = batch.toUtf8()] {
        if (!current.isEmpty() && !bytes.isEmpty()) {
            writeBatch(current, previous, bytes);
        }
    });
    co_await step;
}

QCoro::Task<QString> DebugLog::collect()
{
    co_await flush();
    if (m_currentFile.isEmpty()) {
        co_return lines().join(QLatin1Char('\n'));
    }
    const QFuture<std::optional<QString>> reading = QtConcurrent::run(
        &m_io, [current = m_currentFile, previous = m_previousFile] { return readFiles(current, previous); });
    const auto text = co_await reading;
    co_return text ? *text : lines().join(QLatin1Char('\n'));
}

void DebugLog::flushBlocking()
{
    m_io.waitForDone();
    const QString batch = takeBatch();
    if (!m_currentFile.isEmpty() && !batch.isEmpty()) {
        writeBatch(m_currentFile, m_previousFile, batch.toUtf8());
    }
}
