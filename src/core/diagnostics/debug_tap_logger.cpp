// Tap positions and the hit test that finds what was tapped.
#include "core/diagnostics/debug_tap_logger.h"

#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTouchEvent>

namespace {

constexpr int kMaxTextLength = 40;

// Items under `position`, innermost first: at each level the topmost visible
// child that contains the point.
QList<QQuickItem *> hitPath(QQuickWindow *window, QPointF position)
{
    QList<QQuickItem *> path;
    QQuickItem *item = window->contentItem();
    while (item) {
        path.prepend(item);
        const QPointF local = item->mapFromScene(position);
        item = item->childAt(local.x(), local.y());
    }
    return path;
}

bool isTextField(const QQuickItem *item)
{
    return item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
}

QString shownText(const QQuickItem *item)
{
    const QVariant text = item->property("text");
    if (text.metaType().id() != QMetaType::QString) {
        return QString();
    }
    return text.toString().trimmed();
}

} // namespace

DebugTapLogger::DebugTapLogger(QQuickWindow *window, DebugLog &log)
    : QObject(window), m_window(window), m_log(log)
{
    window->installEventFilter(this);
}

DebugTapLogger::~DebugTapLogger()
{
    if (m_window) {
        m_window->removeEventFilter(this);
    }
}

QString DebugTapLogger::describeTap(QQuickWindow *window, QPointF position)
{
    QString description = QStringLiteral("(%1, %2)").arg(qRound(position.x())).arg(qRound(position.y()));
    for (const QQuickItem *item : hitPath(window, position)) {
        if (isTextField(item)) {
            return description + QStringLiteral(" campo di testo");
        }
        QString text = shownText(item);
        if (text.isEmpty()) {
            continue;
        }
        if (text.size() > kMaxTextLength) {
            text = text.left(kMaxTextLength) + QStringLiteral("…");
        }
        return description + QStringLiteral(" «") + text + QStringLiteral("»");
    }
    return description;
}

bool DebugTapLogger::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window.data()) {
        return false;
    }
    QList<QPointF> releases;
    if (event->type() == QEvent::MouseButtonRelease) {
        releases << static_cast<QMouseEvent *>(event)->scenePosition();
    } else if (event->type() == QEvent::TouchEnd || event->type() == QEvent::TouchUpdate) {
        for (const auto &point : static_cast<QTouchEvent *>(event)->points()) {
            if (point.state() == QEventPoint::Released) {
                releases << point.scenePosition();
            }
        }
    }
    if (releases.isEmpty()) {
        // Nothing is cast before a tap: the window's last events arrive while
        // it is being destroyed and no longer a QQuickWindow.
        return false;
    }
    auto *window = qobject_cast<QQuickWindow *>(watched);
    if (!window) {
        return false;
    }
    for (const QPointF &position : releases) {
        try {
            m_log.add(QStringLiteral("tocco"), describeTap(window, position));
        } catch (...) {
            // A tap that cannot be described is not logged.
        }
    }
    return false;
}
