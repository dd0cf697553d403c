// Attaches the diagnostic log to Qt's message handler, the QML engine's error
// signal, the uncaught-error chain and std::terminate.
#include "core/diagnostics/debug_log_hooks.h"

#include "core/diagnostics/uncaught_errors.h"

#include <QQmlEngine>
#include <QQmlError>
#include <QThread>

#include <cstdlib>
#include <exception>

namespace {

// Feeds one log from process-wide handlers, which are plain functions and so reach the log and the
// handlers they replaced through the globals below. Installing saves each replaced handler and
// removing puts it back. Prints go to the earlier handler before they are logged, while uncaught
// errors and terminations are logged first.
const QString kApp = QStringLiteral("app");
const QString kError = QStringLiteral("errore");

DebugLog *g_log = nullptr;
QtMessageHandler g_previousMessageHandler = nullptr;
UncaughtErrors::Handler g_previousUncaught;
std::terminate_handler g_previousTerminate = nullptr;
// Set while a print is being copied, so that a print made by the log itself
// cannot loop.
thread_local bool t_copyingPrint = false;

// flushBlocking() uses the pending lines without a lock, so it is called only on the thread that
// owns them.
bool onLogThread()
{
    return g_log && QThread::currentThread() == g_log->thread();
}

void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (g_previousMessageHandler) {
        g_previousMessageHandler(type, context, message);
    }
    // Only a null message is dropped; an empty one is still logged.
    if (!g_log || t_copyingPrint || message.isNull()) {
        return;
    }
    t_copyingPrint = true;
    g_log->add(kApp, message);
    if (type == QtFatalMsg && onLogThread()) {
        // The process aborts right after this handler: write the line now.
        g_log->flushBlocking();
    }
    t_copyingPrint = false;
}

bool logUncaught(std::exception_ptr error, const QString &stack)
{
    if (g_log) {
        g_log->add(kError, UncaughtErrors::describe(error) + QLatin1Char('\n') + stack);
    }
    // The earlier handler's answer is passed back unchanged; without one the result is false.
    return g_previousUncaught ? g_previousUncaught(error, stack) : false;
}

[[noreturn]] void terminateHandler()
{
    if (g_log) {
        g_log->add(kError, UncaughtErrors::describe(std::current_exception()) + QLatin1Char('\n') +
                               UncaughtErrors::currentStackTrace());
        // On another thread add() has only queued the line for the log's thread, so a flush here
        // would not include it.
        if (onLogThread()) {
            g_log->flushBlocking();
        }
    }
    if (g_previousTerminate) {
        g_previousTerminate();
    }
    // Reached without an earlier handler, or if that one returns, since this function must not
    // return.
    std::abort();
}

} // namespace

void installDebugLogHooks(DebugLog &log)
{
    // Installing twice without removing would save these handlers as their own predecessors, and
    // each call would then recurse without end.
    if (g_log) {
        removeDebugLogHooks();
    }
    // Set before the handlers go in, so that their first call already finds the log; removal
    // clears it last.
    g_log = &log;
    g_previousMessageHandler = qInstallMessageHandler(messageHandler);
    g_previousUncaught = UncaughtErrors::setHandler(logUncaught);
    g_previousTerminate = std::set_terminate(terminateHandler);
}

void removeDebugLogHooks()
{
    if (!g_log) {
        return;
    }
    qInstallMessageHandler(g_previousMessageHandler);
    UncaughtErrors::setHandler(std::exchange(g_previousUncaught, {}));
    std::set_terminate(g_previousTerminate);
    g_previousMessageHandler = nullptr;
    g_previousTerminate = nullptr;
    g_log = nullptr;
}

void installToolkitErrorHook(QQmlEngine &engine, DebugLog &log)
{
    // With the log as context object, the connection ends when the log is destroyed, before the
    // captured reference can dangle.
    QObject::connect(&engine, &QQmlEngine::warnings, &log, [&log](const QList<QQmlError> &errors) {
        for (const QQmlError &error : errors) {
            // QML errors carry their source location instead of a stack.
            const QString where = error.url().isEmpty() ? QString()
                                                        : QStringLiteral("%1:%2:%3")
                                                              .arg(error.url().toString())
                                                              .arg(error.line())
                                                              .arg(error.column());
            log.add(kError, error.description() + QLatin1Char('\n') + where);
        }
    });
}
