// The check behind "touched on the UI thread only": the transaction gate, the
// table-update listeners and the tenant write guard hold plain members without
// locks, which is sound only while a single thread uses them. A use from any
// other thread is a programming error and ends the process with its name.
#pragma once

#include <QCoreApplication>
#include <QThread>

inline void assertUiThread(const char *what)
{
    const QCoreApplication *application = QCoreApplication::instance();
    if (application && QThread::currentThread() != application->thread()) {
        qFatal("%s is used on the UI thread only", what);
    }
}
