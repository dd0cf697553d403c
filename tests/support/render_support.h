// Helpers of the render tests (which define VANTORO_RENDER_DIR): a window's picture saved under
// <build>/renders/, finding items by object name, clicking them.
#pragma once

#include <QDir>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <cstdlib>

#include "support/text_layout_check.h"

#include <gtest/gtest.h>

#include <iostream>

namespace render_support {

// Grabs the window and writes it to <build>/renders/<name>.png.
inline QImage saveRender(QQuickWindow *window, const QString &name)
{
    // Let transitions and deferred layouts settle before the picture.
    QTest::qWait(350);
    const QImage picture = window->grabWindow();
    EXPECT_FALSE(picture.isNull());
    EXPECT_TRUE(QDir().mkpath(QStringLiteral(VANTORO_RENDER_DIR)));
    const QString path = QStringLiteral(VANTORO_RENDER_DIR "/") + name + QStringLiteral(".png");
    EXPECT_TRUE(picture.save(path));
    std::cout << "rendered " << path.toStdString() << std::endl;
    return picture;
}

// The visible button under `root` that shows the text (a drop-down's
// entry), or nullptr.
inline QQuickItem *buttonShowing(QQuickItem *root, const QString &text)
{
    if (!root || !root->isVisible()) {
        return nullptr;
    }
    if (root->property("text").toString() == text && root->inherits("QQuickAbstractButton")) {
        return root;
    }
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = buttonShowing(child, text)) {
            return found;
        }
    }
    return nullptr;
}

// The item of that name in the visual tree under `root` (delegates of
// repeaters and views are not always QObject children), or nullptr.
inline QQuickItem *findItem(QQuickItem *root, const QString &objectName)
{
    if (!root) {
        return nullptr;
    }
    if (root->objectName() == objectName) {
        return root;
    }
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItem(child, objectName)) {
            return found;
        }
    }
    return nullptr;
}

inline QQuickItem *findItem(QQuickWindow *window, const QString &objectName)
{
    return findItem(window->contentItem()->parentItem() ? window->contentItem()->parentItem()
                                                        : window->contentItem(),
                    objectName);
}

inline QQuickItem *item(QQuickWindow *window, const QString &objectName)
{
    QQuickItem *found = findItem(window, objectName);
    EXPECT_TRUE(found) << objectName.toStdString();
    return found;
}

// Waits until the item of that name shows (visible, with a width) and the
// page has stopped moving; the item, or null after a failed expectation.
// (Its caller links vantoro_test_text_layout.)
inline QQuickItem *waitUntilShown(QQuickWindow *window, const QString &name)
{
    QQuickItem *found = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            found = findItem(window, name);
            return found && found->isVisible() && found->width() > 0;
        },
        5000))
        << name.toStdString();
    EXPECT_TRUE(waitUntilSettled(window));
    return found;
}

inline void click(QQuickWindow *window, QQuickItem *item)
{
    ASSERT_TRUE(item);
    QTest::mouseClick(window, Qt::LeftButton, {},
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

// Whether the item of that name shows now (visible, with a width).
inline bool shows(QQuickWindow *window, const QString &name)
{
    QQuickItem *item = findItem(window, name);
    return item && item->isVisible() && item->width() > 0;
}

// The text of the item of that name; empty when there is none.
inline QString textOf(QQuickWindow *window, const QString &name)
{
    QQuickItem *item = findItem(window, name);
    return item ? item->property("text").toString() : QString();
}

// Clicks the item of that name once it shows.
inline void click(QQuickWindow *window, const QString &name)
{
    QQuickItem *item = waitUntilShown(window, name);
    ASSERT_TRUE(item) << name.toStdString();
    click(window, item);
}

// The colour a button is filled with: its background's, or transparent for
// a flat button (which shows only its text).
inline QColor buttonFill(QQuickItem *button)
{
    if (!button || button->property("flat").toBool()) {
        return Qt::transparent;
    }
    QQuickItem *background = button->property("background").value<QQuickItem *>();
    return background ? background->property("color").value<QColor>() : QColor(Qt::transparent);
}

// Resizes the window and waits until the content item has the new size.
inline void resize(QQuickWindow *window, QSize size)
{
    window->resize(size);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->contentItem()->size() == QSizeF(size); }, 5000));
    QTest::qWait(50);
}

// Waits until the snack bar shows `text` and stands still, then checks in
// the window's picture that it is drawn on top of everything (an open
// dialog, its dimmer): its own background undimmed at both ends, light text
// in its label, the whole bar inside the window and at least `keepClear`
// above the window's foot. The picture, for saving.
inline QImage expectSnackBarOnTop(QQuickWindow *window, const QString &text, qreal keepClear = 0)
{
    QQuickItem *label = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            label = findItem(window, QStringLiteral("snackBarText"));
            return label && label->isVisible() && label->property("text").toString() == text;
        },
        5000))
        << text.toStdString();
    if (!label) {
        return {};
    }
    QQuickItem *bar = label->parentItem();
    // The slide-in ends.
    QTest::qWait(400);
    const QImage picture = window->grabWindow();
    const qreal scale = picture.devicePixelRatio();
    const QRectF rect = bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height()));
    EXPECT_TRUE(QRectF(0, 0, window->width(), window->height()).contains(rect)) << text.toStdString();
    EXPECT_LE(rect.bottom(), window->height() - keepClear) << text.toStdString();
    const QColor expected = bar->property("color").value<QColor>();
    for (const QPointF at : {QPointF(rect.left() + 6, rect.center().y()), QPointF(rect.right() - 6, rect.center().y())}) {
        const QColor seen = picture.pixelColor((at * scale).toPoint());
        const int difference = std::abs(seen.red() - expected.red()) + std::abs(seen.green() - expected.green()) +
                               std::abs(seen.blue() - expected.blue());
        EXPECT_LE(difference, 12) << text.toStdString() << ": the bar shows " << seen.name().toStdString()
                                  << " where it is " << expected.name().toStdString();
    }
    const QRect textArea = (label->mapRectToScene(QRectF(0, 0, label->width(), label->height())).toRect());
    int light = 0;
    for (int y = textArea.top(); y <= textArea.bottom(); ++y) {
        for (int x = textArea.left(); x <= textArea.right(); ++x) {
            light += picture.pixelColor((QPointF(x, y) * scale).toPoint()).lightness() > 200 ? 1 : 0;
        }
    }
    EXPECT_GT(light, 20) << text.toStdString() << ": no light text in the bar";
    return picture;
}

// Waits until the popup of that name has opened; the popup (null after a
// failed expectation).
inline QObject *waitForPopup(QQuickWindow *window, const QString &name)
{
    QObject *popup = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            popup = window->findChild<QObject *>(name);
            return popup && popup->property("opened").toBool();
        },
        5000))
        << name.toStdString();
    return popup;
}

// Whether the popup has gone (closed or destroyed) within 5 s.
inline bool popupGone(const QPointer<QObject> &popup)
{
    return QTest::qWaitFor([&] { return !popup || !popup->property("visible").toBool(); }, 5000);
}

// Scrolls the Flickable so that the item stands near its top (as far as
// the content lets it).
inline void scrollIntoView(QQuickItem *flickable, QQuickItem *item)
{
    const qreal y =
        item->mapToItem(flickable->property("contentItem").value<QQuickItem *>(), QPointF(0, 0)).y();
    const qreal room = flickable->property("contentHeight").toReal() - flickable->height();
    flickable->setProperty("contentY", qBound(0.0, y - 80, qMax(0.0, room)));
    QTest::qWait(50);
}

} // namespace render_support
