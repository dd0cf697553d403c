// Logs every tap (pointer release) on a Qt Quick window under "tocco": the
// position in logical pixels and what was tapped, " campo di testo" for a
// text field (its content is never logged) or the tapped text in «», cut to
// 40 characters. It only watches: the tap still reaches the items beneath.
#pragma once

#include "core/diagnostics/debug_log.h"

#include <QObject>
#include <QPointF>
#include <QPointer>

class QQuickWindow;

class DebugTapLogger : public QObject {
    Q_OBJECT

public:
    explicit DebugTapLogger(QQuickWindow *window, DebugLog &log = DebugLog::instance());
    ~DebugTapLogger() override;

    // "(<x>, <y>)" followed by what the innermost item under the position
    // shows, as described above.
    static QString describeTap(QQuickWindow *window, QPointF position);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Held as a QObject: while the window is being destroyed it is no
    // longer a QQuickWindow, yet its last events still pass the filter.
    QPointer<QObject> m_window;
    DebugLog &m_log;
};
