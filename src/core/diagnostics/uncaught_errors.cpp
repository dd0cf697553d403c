// The uncaught-error chain and the helpers that describe an error.
#include "core/diagnostics/uncaught_errors.h"

#include <QStringList>

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <typeinfo>
#include <utility>

#if __has_include(<execinfo.h>)
#include <execinfo.h>
#define VANTORO_HAS_BACKTRACE 1
#endif

namespace UncaughtErrors {

namespace {

// A function-local static is built at the first call, so a handler can be installed during static
// initialisation whatever the order of the source files.
Handler &current()
{
    static Handler handler;
    return handler;
}

QString demangle(const char *name)
{
    int status = 0;
    // The buffer comes from malloc, hence the free below once the text is copied. On failure it is
    // null, the raw name is used, and freeing null does nothing.
    char *readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    const QString result = QString::fromUtf8(status == 0 && readable ? readable : name);
    std::free(readable);
    return result;
}

// Taking the task by value moves it into this coroutine's frame, where it lives until it has
// finished.
QCoro::Task<> watch(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        report(std::current_exception());
    }
}

} // namespace

Handler setHandler(Handler handler)
{
    return std::exchange(current(), std::move(handler));
}

bool report(std::exception_ptr error, const QString &stack)
{
    // A copy: the handler may replace itself while it runs.
    const Handler handler = current();
    // Calling an empty std::function would throw, so a missing handler counts as not handled.
    return handler ? handler(error, stack) : false;
}

void runDetached(QCoro::Task<> task)
{
    // The returned task is dropped on purpose; it finishes on its own.
    auto watcher = watch(std::move(task));
    Q_UNUSED(watcher);
}

QString describe(std::exception_ptr error)
{
    // Rethrowing a null exception_ptr is undefined, so it is answered first.
    if (!error) {
        return QStringLiteral("errore sconosciuto");
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return typeName(error) + QStringLiteral(": ") + QString::fromUtf8(e.what());
    } catch (...) {
        return typeName(error);
    }
}

QString typeName(std::exception_ptr error)
{
    if (!error) {
        return QStringLiteral("errore sconosciuto");
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        // typeid on the reference gives the thrown class, not std::exception.
        return demangle(typeid(e).name());
    } catch (...) {
        // Known only inside a catch block; it names thrown values that are no std::exception, such
        // as an int.
        const std::type_info *type = abi::__cxa_current_exception_type();
        return type ? demangle(type->name()) : QStringLiteral("errore sconosciuto");
    }
}

QString currentStackTrace()
{
#ifdef VANTORO_HAS_BACKTRACE
    void *frames[64];
    const int count = backtrace(frames, 64);
    char **symbols = backtrace_symbols(frames, count);
    if (!symbols) {
        return QString();
    }
    QStringList lines;
    for (int i = 1; i < count; ++i) { // skip this function
        lines << QString::fromLocal8Bit(symbols[i]);
    }
    // The strings live in the same block as the array, so this one free releases them all.
    std::free(symbols);
    return lines.join(QLatin1Char('\n'));
#else
    return QString();
#endif
}

} // namespace UncaughtErrors
