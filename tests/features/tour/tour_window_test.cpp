// The tour's pieces in a real window with the Material style: the anchor
// registry measuring the one carrier of an id that is effectively shown
// (removed, placed again, on a hidden StackLayout page, in a hidden bar, of
// zero size); an anchor below a list's fold scrolled to the middle; and the
// restart card, rendered in Italian and German at a desktop and a phone
// width, whose button replays the tour from its first step.
#include "core/session/session_providers.h"
#include "core/tour/tour_anchor_registry.h"
#include "core/tour/tour_auto_start.h"
#include "features/tour/content/tour_routes.h"
#include "features/tour/presentation/providers/tour_providers.h"
#include "features/tour/presentation/tour_overlay_view_model.h"
#include "features/tour/presentation/tour_restart_card_view_model.h"

#include "support/app_sessions.h"
#include "support/await_task.h"
#include "support/card_window.h"
#include "support/fake_preferences.h"
#include "support/message_capture.h"
#include "support/theme_environment.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

// Statically linked QML plugins must be referenced from code; otherwise the linker may drop them
// and the import statements in the test windows fail at run time.
Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_TourPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_TourAnchorsPlugin)

using namespace render_support;

namespace {

// Initialised at namespace scope, so the environment is registered before the tests start to run.
const auto *const themeEnvironment = addThemeEnvironment();

// Both anchor tests load this window. The surface fills it, so rectangles measured against the
// surface equal window coordinates. List rows other than index 30 carry an empty id. With rows 40
// high, index 30 begins at 1200 in a view only 300 high, so its delegate does not exist at first.
const char *const kAnchors = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.TourAnchors

ApplicationWindow {
    id: window
    width: 800
    height: 600
    visible: true
    property bool placed: true

    Item {
        id: surface
        objectName: "surface"
        anchors.fill: parent
    }
    // Placed, removed and placed again.
    Loader {
        active: window.placed
        x: 10; y: 20; width: 100; height: 30
        sourceComponent: TourAnchor { anchorId: "office.el.card" }
    }
    // The same id on a shown and on a hidden page of a stack.
    StackLayout {
        x: 200; y: 0; width: 300; height: 200
        currentIndex: 1
        Item { TourAnchor { x: 1; y: 1; width: 5; height: 5; anchorId: "client.nav.storico" } }
        Item { TourAnchor { x: 40; y: 50; width: 60; height: 20; anchorId: "client.nav.storico" } }
    }
    // Only on a hidden page.
    StackLayout {
        x: 0; y: 300; width: 300; height: 200
        currentIndex: 0
        Item {}
        Item { TourAnchor { anchors.fill: parent; anchorId: "client.nav.documentale" } }
    }
    // In the hidden bottom bar only.
    Item {
        visible: false
        TourAnchor { width: 50; height: 50; anchorId: "office.nav.ticket" }
    }
    // Laid out with zero height.
    TourAnchor { x: 600; y: 100; width: 80; height: 0; anchorId: "office.el.flat" }
    // A list whose 30th row carries an anchor, far below the fold.
    ListView {
        objectName: "list"
        x: 520; y: 200; width: 260; height: 300
        model: 60
        delegate: Item {
            required property int index
            width: ListView.view.width
            height: 40
            TourAnchor { anchors.fill: parent; anchorId: index === 30 ? "office.el.deep" : "" }
        }
    }
}
)";

} // namespace

TEST(TourAnchorWindow, TheRegistryMeasuresTheShownCarrier)
{
    // Created before the engine, so warnings raised while the window loads are captured as well.
    MessageCapture messages;
    ProviderContainer container;
    // Read before the window loads, so the registry is already there when the anchors are made.
    const std::shared_ptr<TourAnchorRegistry> registry = container.read(tourAnchorRegistryProvider);
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.loadData(kAnchors);
    // When the QML fails to load there is no root object, and first() below must not be called on
    // an empty list.
    ASSERT_EQ(engine.rootObjects().size(), 1);
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QQuickItem *surface = findItem(window, QStringLiteral("surface"));
    const auto rect = [&](const char *id) { return registry->rectOf(TourAnchorId::fromValue(id), surface); };

    // Never placed: none, and no key is made.
    EXPECT_EQ(rect("office.nav.nowhere"), std::nullopt);
    // Measuring must not create a key as a side effect, or each unknown id that is asked for would
    // leave an entry in the registry.
    EXPECT_FALSE(registry->existingKey(TourAnchorId::fromValue("office.nav.nowhere")));
    EXPECT_EQ(rect("office.el.card"), QRectF(10, 20, 100, 30));
    window->setProperty("placed", false);
    // The Loader does not have to destroy its item at once, so the test polls until the rectangle
    // is gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rect("office.el.card"); }, 2000));
    window->setProperty("placed", true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rect("office.el.card").has_value(); }, 2000));
    // The same id placed again is measured anew and not left tied to the removed item.
    EXPECT_EQ(rect("office.el.card"), QRectF(10, 20, 100, 30));
    // Two items share this id, and the one on the current page wins: stack origin (200, 0) plus
    // (40, 50) gives (240, 50). The 5 by 5 item on the hidden page must not be chosen.
    EXPECT_EQ(rect("client.nav.storico"), QRectF(240, 50, 60, 20));
    EXPECT_EQ(rect("client.nav.documentale"), std::nullopt);
    EXPECT_EQ(rect("office.nav.ticket"), std::nullopt);
    // An empty size does not count as hidden. The caller gets a rectangle of zero height and
    // decides what to do with it.
    EXPECT_EQ(rect("office.el.flat"), QRectF(600, 100, 80, 0));
    EXPECT_TRUE(messages.qmlWarnings().isEmpty()) << messages.qmlWarnings().join('\n').toStdString();
}

TEST(TourAnchorWindow, AnAnchorBelowTheFoldIsScrolledToTheMiddle)
{
    FakePreferences preferences;
    Preferences::setInstance(&preferences);
    ProviderContainer container;
    Localizer localizer;
    container.read(tourAnchorRegistryProvider);
    container.notifier(sessionProvider).setState(sessionOf(AppRole::office, "ACME", "Ufficio"));
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.loadData(kAnchors);
    ASSERT_EQ(engine.rootObjects().size(), 1);
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    TourOverlayViewModel overlay(container, localizer);
    overlay.setSurface(findItem(window, QStringLiteral("surface")));
    // Without a tour the overlay must not listen to the window's frames, as that would cost work
    // on each one.
    EXPECT_FALSE(overlay.frameHookConnected());

    // One step over the current screen, pointing at the list's 30th row.
    static const TourRoute route(
        AppRole::office, [](const AppLocalizations &t) { return t.areaOffice(); },
        {TourStep{QStringLiteral("office.deep"),
                  [](const AppLocalizations &t) { return t.tourOfficeClientiTitle(); },
                  [](const AppLocalizations &t) { return t.tourOfficeClientiBody(); }, QVariant(),
                  TourAnchorId::element(AppRole::office, QStringLiteral("deep")), std::nullopt, 6, 14}});
    // The row is not made yet: the overlay keeps looking, frame by frame.
    QQuickItem *list = findItem(window, QStringLiteral("list"));
    // Lets the list settle with its first rows before the tour starts, so the anchor is truly
    // absent at that moment.
    QTest::qWait(50);
    // The task is not awaited. The next line relies on a step without a section being active as
    // soon as the call returns.
    container.notifier(tourControllerProvider).start(route);
    EXPECT_TRUE(overlay.frameHookConnected());
    // The list's cache makes the row only once it comes near: scroll half-way
    // by hand, then the overlay centres it (row 30 spans 1200 to 1240; the
    // middle of a 300-high list is at 1220 − 150 = 1070).
    list->setProperty("contentY", 700);
    ASSERT_TRUE(QTest::qWaitFor([&] { return qAbs(list->property("contentY").toReal() - 1070) < 1; }, 3000))
        << list->property("contentY").toReal();
    // The spotlight follows the row to its place in the middle.
    const QRectF expected(520 - 6, 200 + 150 - 20 - 6, 260 + 12, 40 + 12);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return overlay.hasSpotlight() && overlay.spotlight() == expected; }, 3000))
        << overlay.spotlight().y();

    container.notifier(tourControllerProvider).abort();
    // The hook is released as soon as the tour ends, without waiting for another frame.
    EXPECT_FALSE(overlay.frameHookConnected());
    // The global pointer must not be left aiming at a local object that ends with this test.
    Preferences::setInstance(nullptr);
}

TEST(TourRestartCardWindow, RendersAndReplaysFromTheFirstStep)
{
    MessageCapture messages;
    for (const QString language : {"it", "de"}) {
        // One desktop and one phone width for each language, four renders in all, each with a
        // store, container and window of its own.
        for (const int width : {1280, 390}) {
            const QString name = QStringLiteral("tour_restart_card_%1_%2").arg(language).arg(width);
            SCOPED_TRACE(name.toStdString());
            FakePreferences preferences;
            Preferences::setInstance(&preferences);
            TourAutoStart::clearStartedThisRun();
            ProviderContainer container;
            Localizer localizer;
            localizer.setLocale(language);
            container.read(tourAnchorRegistryProvider);
            container.notifier(sessionProvider).setState(sessionOf(AppRole::office, "ACME", "Ufficio"));
            TourRestartCardViewModel card(container, localizer, officeTour());
            // The view model is handed to the window under the name "card", which is why the QML
            // snippet binds to window.card.
            CardWindow view(
                QStringLiteral("import Vantoro.Tour"),
                QStringLiteral("TourRestartCard { objectName: \"restartCard\"; width: parent.width; "
                               "viewModel: window.card }"),
                {{QStringLiteral("card"), &card}}, QSize(width, width == 390 ? 844 : 800));
            ASSERT_TRUE(view.window);
            ASSERT_TRUE(waitUntilShown(view.window, "tourReplay"));
            // Checked for each language and width, because a text that fits in one combination may
            // be cut off in another.
            expectTextsWhole(view.window, name);
            saveRender(view.window, name);
            // A tour stopped half-way: replay starts it again from step 1.
            awaitTask(container.notifier(tourControllerProvider)
                          .start(officeTour(), QStringLiteral("office.ticket")));
            click(view.window, "tourReplay");
            // The click only sets the replay going, so the state is polled. "office.ticket" is
            // index 9, so reaching 0 shows that the tour went back and did not merely continue.
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return container.read(tourControllerProvider).index == 0; }, 2000));
            // The tour must be running on the first step, not merely have its index reset.
            EXPECT_TRUE(container.read(tourControllerProvider).active);
            // The card is the closing step's anchor.
            EXPECT_TRUE(container.read(tourAnchorRegistryProvider)
                            ->rectOf(TourAnchorId::element(AppRole::office, "settings_restart_tour"),
                                     view.window->contentItem())
                            .has_value());
            Preferences::setInstance(nullptr);
        }
    }
    // One capture spans the four renders, so a QML warning from any of them fails the test here.
    EXPECT_TRUE(messages.qmlWarnings().isEmpty()) << messages.qmlWarnings().join('\n').toStdString();
}
