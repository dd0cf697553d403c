// The process-wide hook for errors that nothing else caught: errors escaping
// a detached task and, at the very end, std::terminate. Handlers form a chain:
// whoever installs one keeps the previous and decides whether to pass the
// error on (start-up installs the read-only-company handler; the diagnostic
// log puts its logger in front of it).
#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>

namespace UncaughtErrors {

// Gets the error and the stack trace text (empty when unknown); answers
// whether the error was handled.
using Handler = std::function<bool(std::exception_ptr error, const QString &stack)>;

// Installs `handler` and returns the one installed before (may be empty).
Handler setHandler(Handler handler);
// Hands an error to the current handler; false when there is none or it did
// not handle the error.
bool report(std::exception_ptr error, const QString &stack = QString());

// Runs a task without waiting for it; an error escaping it is reported.
void runDetached(QCoro::Task<> task);

// "<type>: <message>" for an error, as far as it can be told.
QString describe(std::exception_ptr error);
// The readable name of the error's type ("errore sconosciuto" for none).
QString typeName(std::exception_ptr error);
// The calling thread's stack as text, one frame a line; empty where the
// platform cannot tell.
QString currentStackTrace();

} // namespace UncaughtErrors
