// Helpers of the render tests (which define VANTORO_RENDER_DIR): a window's picture saved under
// <build>/renders/, finding items by object name, clicking them.
#pragma once

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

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

} // namespace render_support
