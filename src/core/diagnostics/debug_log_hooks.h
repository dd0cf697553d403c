// The hooks that copy what happens elsewhere into the diagnostic log: every
// Qt debug print (qDebug, qInfo, qWarning, ...) under "app", errors of a QML
// engine under "errore", and errors that nothing caught (the uncaught-error
// chain and std::terminate) under "errore" with their stack trace. Each hook
// passes the event on to what was installed before it.
#pragma once

#include "core/diagnostics/debug_log.h"

class QQmlEngine;

// Installs the print, uncaught-error and terminate hooks; called once at
// start-up, after DebugLog::init().
void installDebugLogHooks(DebugLog &log = DebugLog::instance());
// Puts back what was installed before installDebugLogHooks (tests).
void removeDebugLogHooks();
// Copies the errors the engine reports (QML load and binding errors) into the
// log; the engine still prints them as before.
void installToolkitErrorHook(QQmlEngine &engine, DebugLog &log = DebugLog::instance());
