// The splash view in a real window under a virtual X server with the
// Material style: the frames of the timeline with the logo over the painted
// scene at a desktop and a phone size (written to <build>/renders/ and
// checked by their shapes), the skip hint in German and Italian, and the
// input that skips (a click, a key press, the accessibility action) or does
// not (a key release, a held key's repeats).
#include "features/splash/presentation/screens/splash_controller.h"

#include "l10n/localizer.h"
#include "splash_image_checks.h"
#include "support/render_support.h"
#include "support/text_layout_check.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QKeyEvent>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <memory>

// A statically linked QML plugin is dropped by the linker unless it is imported by name. Without
// these lines the `import Vantoro.Splash` in show() would find no types.
Q_IMPORT_QML_PLUGIN(Vantoro_SplashPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ThemePlugin)

using namespace splash_checks;

namespace {

// Every show() builds a new engine, so a test can call it repeatedly. The raw pointers below
// belong to that engine's object tree and hold only until the next show() or TearDown().
class SplashRenderTest : public ::testing::Test {
protected:
    // The style has to be chosen before the first QML that imports Qt Quick Controls is loaded.
    // Later calls have no effect, hence once for the suite.
    static void SetUpTestSuite() { QQuickStyle::setStyle(QStringLiteral("Material")); }

    // Shows the splash in a window of that size; `ready` is the host's flag.
    void show(QSize size, const QString &language, bool ready)
    {
        localizer.setLocale(language);
        // The assignment destroys the previous engine together with its window, so `window`,
        // `screen` and `controller` must all be set again below.
        engine = std::make_unique<QQmlApplicationEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        // Both are required properties of the root window, so they must be given before
        // loadData(). Otherwise the window is not created and the root list stays empty.
        engine->setInitialProperties({{QStringLiteral("texts"), QVariant::fromValue(localizer.tr())},
                                      {QStringLiteral("hostReady"), ready}});
        engine->loadData(R"(
            import QtQuick
            import QtQuick.Controls
            import Vantoro.Splash

            ApplicationWindow {
                id: window
                required property var texts
                required property bool hostReady
                visible: true
                SplashScreen {
                    objectName: "splashScreen"
                    anchors.fill: parent
                    tr: window.texts
                    ready: window.hostReady
                }
            }
        )");
        ASSERT_EQ(engine->rootObjects().size(), 1);
        window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        ASSERT_TRUE(window);
        render_support::resize(window, size);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // Key events reach an item only through the active focus of an active window, so the key
        // cases depend on this activation.
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        screen = render_support::item(window, QStringLiteral("splashScreen"));
        ASSERT_TRUE(screen);
        controller = screen->property("controller").value<SplashController *>();
        ASSERT_TRUE(controller);
    }

    void TearDown() override { engine.reset(); }

    // isVisible() is the effective visibility, so an item under a hidden parent counts as not
    // shown. The named item must exist, as the pointer is used unchecked.
    bool shown(const char *name) { return render_support::item(window, QString::fromLatin1(name))->isVisible(); }

    // Declared before the engine so that it is destroyed after it, because the QML refers to the
    // texts it hands out.
    Localizer localizer;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;
    QQuickItem *screen = nullptr;
    SplashController *controller = nullptr;
};

} // namespace

TEST_F(SplashRenderTest, FramesOfTheTimeline)
{
    const double times[] = {0.5, 2.0, 3.1, 4.3, 5.5, 7.0, 8.5, 10.0};
    for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
        // The host stays unready, so at 10.0 the splash shows the waiting bar.
        show(size, QStringLiteral("it"), false);
        for (const double t : times) {
            SCOPED_TRACE(QStringLiteral("%1x%2 t=%3").arg(size.width()).arg(size.height()).arg(t).toStdString());
            controller->seek(t);
            const QImage frame = render_support::saveRender(
                window, QStringLiteral("splash_%1x%2_t%3").arg(size.width()).arg(size.height()).arg(t, 0, 'f', 1));
            const QPoint centre(frame.width() / 2, frame.height() / 2);
            // The logo size sets the searched area. A size of 300 gives a rectangle 200 wide and
            // 180 high, from 225 to 45 above the centre.
            const double logo = SplashController::logoSize(size.width(), size.height());
            // The mark of the logo sits above the centre (the wordmark under it).
            const QRect mark(centre.x() - int(logo / 3), centre.y() - int(logo * 0.75), int(logo * 2 / 3),
                             int(logo * 0.6));
            // The samples 7.0 and 8.5 lie on either side of this limit, so the logo is expected in
            // the last two frames only.
            EXPECT_EQ(shown("splashLogo"), t > 7.3);
            // The hint and the waiting bar exclude each other and swap at 10.
            EXPECT_EQ(shown("splashSkipHint"), t < 10);
            EXPECT_EQ(shown("splashWaitingBar"), t >= 10);
            if (t >= 8.5) {
                EXPECT_GT(share(frame, mark, isOrange), 0.3);
            } else if (t == 0.5 || t == 7.0) {
                // Before the logo: the figure is still at the left, then the fog.
                EXPECT_LT(share(frame, mark, isOrange), 0.02);
            }
            // The corner has 1600 pixels, so at most 15 may differ from the ground colour.
            if (t <= 2.0) {
                EXPECT_GT(share(frame, QRect(0, 0, 40, 40), isGround), 0.99);
            }
        }
    }
}

TEST_F(SplashRenderTest, SkipHintInEveryLanguage)
{
    const QStringList languages = {"de", "en", "es", "fr", "it", "nl", "pl", "pt", "ro"};
    for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
        for (const QString &language : languages) {
            SCOPED_TRACE(language.toStdString());
            show(size, language, false);
            controller->seek(1.0);
            // The layout is measured only after the window has settled, since positions taken
            // earlier might not be final.
            ASSERT_TRUE(waitUntilSettled(window));
            // Comparing with an empty list instead of testing for emptiness prints the problems
            // found when the check fails.
            EXPECT_EQ(textLayoutProblems(window->contentItem()), QStringList());
            if (language == "de" || language == "it") {
                render_support::saveRender(
                    window, QStringLiteral("splash_hint_%1_%2x%3").arg(language).arg(size.width()).arg(size.height()));
            }
        }
    }
}

TEST_F(SplashRenderTest, InputThatSkips)
{
    enum class Input { click, keyPress, keyRelease, keyRepeat, accessibility };
    const struct {
        const char *name;
        Input input;
        bool skips;
    } cases[] = {
        {"click", Input::click, true},
        {"key press", Input::keyPress, true},
        {"key release", Input::keyRelease, false},
        {"held key's repeat", Input::keyRepeat, false},
        {"accessibility action", Input::accessibility, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // With the host ready, a skip leads straight to finished(). Unready, it would only
        // complete the timeline, as WaitingBarUntilReady shows.
        show(QSize(800, 600), QStringLiteral("it"), true);
        // The spy needs the controller of this show() and must exist before the input, or an
        // immediate signal would be missed.
        QSignalSpy finished(controller, &SplashController::finished);
        // The input should meet a timeline that is already running.
        ASSERT_TRUE(QTest::qWaitFor([&] { return controller->time() > 0.05; }));
        switch (c.input) {
        case Input::click:
            QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(100, 100));
            break;
        case Input::keyPress:
            // Only the press is sent, so the skip cannot come from a release.
            QTest::keyPress(window, Qt::Key_Space);
            break;
        case Input::keyRelease: {
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            QCoreApplication::sendEvent(window, &release);
            break;
        }
        case Input::keyRepeat: {
            // The final `true` marks the event as an auto-repeat, which alone must keep this press
            // of the space key from skipping.
            QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
            QCoreApplication::sendEvent(window, &repeat);
            break;
        }
        case Input::accessibility: {
            QAccessibleInterface *node = QAccessible::queryAccessibleInterface(screen);
            ASSERT_TRUE(node);
            EXPECT_EQ(node->role(), QAccessible::Button);
            EXPECT_EQ(node->text(QAccessible::Name), localizer.tr()->property("splashSemantics").toString());
            ASSERT_TRUE(node->actionInterface());
            node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            break;
        }
        }
        // Gives an unwanted skip time to appear, yet stays far below the 10 seconds after which
        // the timeline would complete by itself.
        QTest::qWait(50);
        EXPECT_EQ(controller->complete(), c.skips);
        // The exact count also catches a finished() emitted twice.
        EXPECT_EQ(finished.count(), c.skips ? 1 : 0);
    }
}

TEST_F(SplashRenderTest, WaitingBarUntilReady)
{
    show(QSize(1280, 800), QStringLiteral("de"), false);
    QSignalSpy finished(controller, &SplashController::finished);
    // The click completes the timeline while the host is unready, so finished() has to wait for
    // the flag.
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(controller->complete());
    EXPECT_TRUE(shown("splashWaitingBar"));
    EXPECT_FALSE(shown("splashSkipHint"));
    render_support::saveRender(window, QStringLiteral("splash_waiting_1280x800"));
    screen->setProperty("ready", true);
    // Checked without running the event loop, so finished() must be emitted during the property
    // change itself.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(shown("splashWaitingBar"));
}
