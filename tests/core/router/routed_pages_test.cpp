// The window's pages follow the router in a real Qt Quick window: the login
// page without a session, the role frame with its title after a sign-in,
// its title in the chosen language, and its sign-out action back to the
// login page.
#include "core/router/router_controller.h"

#include "core/session/session_providers.h"

#include "support/scoped_env.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

// Loads a small QML window around RoutedPages and drives it from C++ through the session provider,
// the controller and a simulated mouse click. A session change reaches the router, and the page
// stack in the window follows it. The items are made in QML, so the tests find them by object name
// and read them through properties. Pages change with a delay, so a test first waits for the page
// named after its route, such as "routePage:/office". The macro on this line pulls in the
// statically linked plugin behind the QML module Vantoro.Router.
Q_IMPORT_QML_PLUGIN(Vantoro_RouterPlugin)

namespace {

class RoutedPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dataHome.isValid());
        // Set before the controller and the engine come into being, so that data kept under this
        // directory goes to the temporary one.
        env.set("XDG_DATA_HOME", dataHome.path().toUtf8());
        localizer.setLocale(QStringLiteral("it"));
        controller.emplace(container, localizer);
        engine.addImportPath(QStringLiteral("qrc:/"));
        // The window declares the controller as a required property, so it has to be set before
        // loading; without it no root object is created and the size check below fails.
        engine.setInitialProperties({{QStringLiteral("controller"), QVariant::fromValue(&*controller)}});
        engine.loadData(R"(
            import QtQuick
            import QtQuick.Controls
            import Vantoro.Router

            ApplicationWindow {
                id: window
                required property RouterController controller
                width: 600
                height: 400
                visible: true

                RoutedPages {
                    objectName: "routedPages"
                    anchors.fill: parent
                    controller: window.controller
                }
            }
        )");
        ASSERT_EQ(engine.rootObjects().size(), 1);
        window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        ASSERT_TRUE(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        stack = window->findChild<QQuickItem *>(QStringLiteral("routedPages"));
        ASSERT_TRUE(stack);
    }
    void TearDown() override
    {
        engine.clearComponentCache();
        container.dispose();
    }

    QQuickItem *currentPage() const { return stack->property("currentItem").value<QQuickItem *>(); }
    QString currentPageName() const { return currentPage() ? currentPage()->objectName() : QString(); }
    QQuickItem *inPage(const char *name) const
    {
        return currentPage() ? currentPage()->findChild<QQuickItem *>(QString::fromLatin1(name)) : nullptr;
    }
    // Uses the found item without a null check, so call it only once waitForPage has succeeded.
    QString title() const { return inPage("frameTitle")->property("text").toString(); }
    bool waitForPage(const QString &name)
    {
        // The name alone is not enough: the stack can already name the new page while the
        // transition still runs, so it must also have stopped being busy.
        return QTest::qWaitFor(
            [&] { return currentPageName() == name && !stack->property("busy").toBool(); });
    }

    // Members are destroyed in reverse order: the engine with its window goes first, then the
    // controller that its QML refers to, then the localizer and the container that the controller
    // was built on. Keep the engine below them.
    ScopedEnv env;
    QTemporaryDir dataHome;
    ProviderContainer container;
    Localizer localizer;
    std::optional<RouterController> controller;
    QQmlApplicationEngine engine;
    QQuickWindow *window = nullptr;
    QQuickItem *stack = nullptr;
};

TEST_F(RoutedPagesTest, SignInShowsTheRoleFrameAndItsSignOutLeadsBackToLogin)
{
    ASSERT_TRUE(waitForPage(QStringLiteral("routePage:/")));
    EXPECT_EQ(title(), QStringLiteral("Accedi"));
    EXPECT_FALSE(inPage("signOutButton")->isVisible());

    AppSession office;
    office.role = AppRole::office;
    office.companyCode = QStringLiteral("ACME");
    container.notifier(sessionProvider).setState(office);
    ASSERT_TRUE(waitForPage(QStringLiteral("routePage:/office")));
    EXPECT_EQ(title(), QStringLiteral("Area Ufficio"));
    // Depth 1 shows that the office page took the place of the login page instead of covering it.
    EXPECT_EQ(stack->property("depth").toInt(), 1);

    localizer.setLocale(QStringLiteral("de"));
    // Read without another wait: the title of the open page has to follow the language at once,
    // with no navigation.
    EXPECT_EQ(title(), QStringLiteral("Büro"));

    QQuickItem *signOut = inPage("signOutButton");
    ASSERT_TRUE(signOut && signOut->isVisible());
    EXPECT_EQ(signOut->property("text").toString(), QStringLiteral("Abmelden"));
    // The click needs window coordinates, so the button's centre is mapped from its own
    // coordinates to the scene.
    const QPointF centre = signOut->mapToScene(QPointF(signOut->width() / 2, signOut->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
    ASSERT_TRUE(waitForPage(QStringLiteral("routePage:/")));
    EXPECT_FALSE(container.read(sessionProvider).has_value());
    EXPECT_EQ(title(), QStringLiteral("Anmelden"));
}

TEST_F(RoutedPagesTest, PushedPagesStackAndPopBack)
{
    AppSession technician;
    technician.role = AppRole::technician;
    technician.companyCode = QStringLiteral("ACME");
    technician.technicianId = 1;
    container.notifier(sessionProvider).setState(technician);
    ASSERT_TRUE(waitForPage(QStringLiteral("routePage:/technician")));

    // An intervention that is not on the device sends the technician home.
    controller->push(QStringLiteral("/technician/42"));
    // The page on top has the same name before and after this push, since the redirect leads back
    // to "/technician". Only the depth shows that the push has arrived, so it is awaited before
    // the name.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stack->property("depth").toInt() == 2; }));
    ASSERT_TRUE(waitForPage(QStringLiteral("routePage:/technician")));
    EXPECT_TRUE(controller->pop());
    ASSERT_TRUE(QTest::qWaitFor([&] { return stack->property("depth").toInt() == 1; }));
    EXPECT_FALSE(controller->pop());
}

} // namespace
