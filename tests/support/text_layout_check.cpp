// The text layout check.
#include "support/text_layout_check.h"

#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <algorithm>

namespace {

struct Shown {
    QQuickItem *item;
    QRectF rect; // where its text (or picture) is drawn, in scene coordinates
    QString name;
};

bool inherits(const QQuickItem *item, const char *className)
{
    return item->inherits(className);
}

QString describe(const QQuickItem *item)
{
    const QString text = item->property("text").toString();
    const QString name = item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className())
                                                      : item->objectName();
    return QStringLiteral("%1 \"%2\"").arg(name, text.left(40));
}

bool effectivelyVisible(const QQuickItem *item)
{
    for (const QQuickItem *i = item; i; i = i->parentItem()) {
        if (!i->isVisible() || i->opacity() < 0.01 || (i->clip() && (i->width() < 1 || i->height() < 1))) {
            return false;
        }
    }
    return true;
}

// The part of a QQuickText's box that its text covers.
QRectF textRect(const QQuickItem *item)
{
    const qreal w = item->width();
    const qreal h = item->height();
    const qreal cw = item->property("contentWidth").toReal();
    const qreal ch = item->property("contentHeight").toReal();
    const int ha = item->property("effectiveHorizontalAlignment").isValid()
                       ? item->property("effectiveHorizontalAlignment").toInt()
                       : item->property("horizontalAlignment").toInt();
    const int va = item->property("verticalAlignment").toInt();
    const qreal x = (ha & Qt::AlignRight) ? w - cw : (ha & Qt::AlignHCenter) ? (w - cw) / 2 : 0;
    const qreal y = (va & Qt::AlignBottom) ? h - ch : (va & Qt::AlignVCenter) ? (h - ch) / 2 : 0;
    return QRectF(x, y, cw, ch);
}

// The part of a text input's box that its text covers (inside its padding).
QRectF inputRect(const QQuickItem *item)
{
    const qreal left = item->property("leftPadding").toReal();
    const qreal top = item->property("topPadding").toReal();
    const qreal right = item->property("rightPadding").toReal();
    const qreal available = item->width() - left - right;
    return QRectF(left, top, std::min(item->property("contentWidth").toReal(), available),
                  item->property("contentHeight").toReal());
}

void collect(QQuickItem *item, QList<Shown> &shown, QStringList &problems)
{
    for (QQuickItem *child : item->childItems()) {
        collect(child, shown, problems);
    }
    if (!effectivelyVisible(item)) {
        return;
    }
    QRectF local;
    if (inherits(item, "QQuickText")) {
        if (item->property("text").toString().isEmpty()) {
            return;
        }
        if (item->property("truncated").toBool()) {
            problems.append(describe(item) + QStringLiteral(" is cut off (elided or truncated)"));
        }
        local = textRect(item);
        if (local.width() > item->width() + 1) {
            problems.append(describe(item) + QStringLiteral(" is wider than its box"));
        }
        if (local.height() > item->height() + 1) {
            problems.append(describe(item) + QStringLiteral(" is taller than its box"));
        }
    } else if (inherits(item, "QQuickTextInput")) {
        if (item->property("displayText").toString().isEmpty()) {
            return;
        }
        local = inputRect(item);
    } else if (inherits(item, "VantoroLogoWidget")) {
        local = QRectF(0, 0, item->width(), item->height());
    } else {
        return;
    }
    shown.append({item, item->mapRectToScene(local), describe(item)});
}

// Whether an animation under `window` runs. A Behavior's animation reports
// the runs the Behavior starts through its own `running`.
bool animating(const QQuickWindow *window)
{
    const QList<QObject *> objects = window->findChildren<QObject *>();
    return std::any_of(objects.begin(), objects.end(), [](const QObject *object) {
        return object->inherits("QQuickAbstractAnimation") && object->property("running").toBool();
    });
}

} // namespace

QStringList textLayoutProblems(QQuickItem *root)
{
    QStringList problems;
    QList<Shown> shown;
    collect(root, shown, problems);

    const QRectF window = root->window() ? QRectF(QPointF(0, 0), root->window()->size()) : QRectF();
    for (const Shown &s : shown) {
        const QRectF slack = s.rect.adjusted(1, 1, -1, -1);
        bool scrolls = false;
        for (QQuickItem *ancestor = s.item->parentItem(); ancestor; ancestor = ancestor->parentItem()) {
            if (ancestor->inherits("QQuickFlickable")) {
                scrolls = true; // reached by scrolling; its own clip is not a cut
                break;
            }
            if (ancestor->clip()) {
                const QRectF clipRect =
                    ancestor->mapRectToScene(QRectF(0, 0, ancestor->width(), ancestor->height()));
                if (!clipRect.contains(slack)) {
                    problems.append(s.name + QStringLiteral(" is cut by a clipping parent"));
                    break;
                }
            }
        }
        if (!scrolls && window.isValid() && !window.contains(slack)) {
            problems.append(s.name + QStringLiteral(" runs out of the window"));
        }
    }
    for (int i = 0; i < shown.size(); ++i) {
        for (int j = i + 1; j < shown.size(); ++j) {
            // Half a pixel of slack for antialiased edges that touch.
            const QRectF a = shown[i].rect.adjusted(0.5, 0.5, -0.5, -0.5);
            const QRectF b = shown[j].rect.adjusted(0.5, 0.5, -0.5, -0.5);
            if (a.intersects(b)) {
                problems.append(shown[i].name + QStringLiteral(" overlaps ") + shown[j].name);
            }
        }
    }
    return problems;
}

bool waitUntilSettled(QQuickWindow *window, int timeoutMs)
{
    return QTest::qWaitFor([window] { return !animating(window) && !QQuickTest::qIsPolishScheduled(window); },
                           timeoutMs);
}
