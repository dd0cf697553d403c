// The tap logger on a real Qt Quick window and the navigation lines.
#include "core/diagnostics/debug_log_navigator_observer.h"
#include "core/diagnostics/debug_tap_logger.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace {

// One test clicks fixed points in a real window built from this QML and compares the logged texts;
// the other hands route records straight to the navigation observer and needs no window. The
// clicks rely on the coordinates here, so moving or resizing an item changes what a point hits.
const char *kWindow = R"(
import QtQuick
import QtQuick.Controls
Window {
    id: root
    property int clicks: 0
    width: 420; height: 300; visible: true
    TextField { x: 0; y: 0; width: 200; height: 40; text: "contenuto riservato" }
    Button {
        x: 0; y: 100; width: 420; height: 40
        text: "abcdefghijabcdefghijabcdefghijabcdefghijabcdefghij"
        onClicked: root.clicks++
    }
    Text { x: 0; y: 160; width: 200; height: 20; text: "   " }
}
)";

TEST(DebugTapLoggerTest, LogsPositionAndWhatWasTappedWithoutTakingTheTap)
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(kWindow, QUrl());
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    auto *window = qobject_cast<QQuickWindow *>(object.get());
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    DebugLog log;
    DebugTapLogger logger(window, log);
    // The field holds text, but the expected line names only the kind of control, so the content
    // stays out of it.
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(50, 20));
    // The button's 50 characters are cut to 40 and an ellipsis.
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(210, 120));
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(20, 170));
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(300, 250));

    QStringList texts;
    for (const QString &line : log.lines()) {
        // Keeps all that follows the first closing bracket and space, which drops the time stamp
        // and the category.
        texts << line.section(QStringLiteral("] "), 1);
    }
    EXPECT_EQ(texts, (QStringList{
                         QStringLiteral("(50, 20) campo di testo"),
                         QString::fromUtf8("(210, 120) «abcdefghijabcdefghijabcdefghijabcdefghij…»"),
                         QStringLiteral("(20, 170)"), // blank text is passed over
                         QStringLiteral("(300, 250)"),
                     }));
    EXPECT_TRUE(log.lines().first().contains(QStringLiteral("[tocco] ")));
    // One counted click means the button still received the tap the logger saw.
    EXPECT_EQ(object->property("clicks").toInt(), 1);
}

TEST(DebugLogNavigatorObserverTest, DescribesRoutesAndLogsPushPopAndReplace)
{
    // Has both a name and a location; the expected text shows that the name wins.
    const NavigatorRoute named{QStringLiteral("impostazioni"), QStringLiteral("/office/x"), false,
                               "PageRoute"};
    const NavigatorRoute page{QString(), QStringLiteral("/office"), false, QStringLiteral("PageRoute")};
    const NavigatorRoute dialog{QString(), QString(), true, QStringLiteral("DialogRoute")};
    // Neither name nor location, so the text falls back to the type name.
    const NavigatorRoute plain{QString(), QString(), false, QStringLiteral("PageRoute")};

    DebugLog log;
    DebugLogNavigatorObserver observer(log);
    observer.didPush(&page, nullptr);
    observer.didPush(&dialog, &page);
    observer.didPop(&dialog, &page);
    // The new route comes first in the call, the old one first in the text.
    observer.didReplace(&named, &plain);
    observer.didReplace(&page, nullptr);
    // Six calls but five texts: a removal is not logged.
    observer.didRemove(&page, nullptr);

    QStringList texts;
    for (const QString &line : log.lines()) {
        EXPECT_TRUE(line.contains(QStringLiteral(" [pagina] ")));
        texts << line.section(QStringLiteral("] "), 1);
    }
    EXPECT_EQ(texts, (QStringList{"apre /office", "apre finestra", "chiude finestra",
                                  "sostituisce PageRoute con impostazioni", "sostituisce - con /office"}));
}

} // namespace
