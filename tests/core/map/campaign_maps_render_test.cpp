// Renders the three campaign maps in a real window under a virtual X server
// with the Material style, at a phone size: the live map waiting (banner),
// following a route and path, and after a drag (re-centre button); the
// points map with no, one and four markers; the track map with its legend
// and an open card. German and Italian go to <build>/renders/ for a person
// to look at; in all nine languages every text must show whole and apart.
#include "core/map/map_controller.h"
#include "core/map/mapbox_tile_cache.h"
#include "fake_tile_server.h"
#include "l10n/localizer.h"
#include "map_render_support.h"
#include "support/render_support.h"
#include "support/text_layout_check.h"
#include "support/theme_environment.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <functional>

// These modules are linked in statically. Naming each plugin here pulls it into the program, so
// that the scene's QML can import it.
Q_IMPORT_QML_PLUGIN(Vantoro_MapPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)

namespace {

// The initialiser runs before main, so the theme is set up as a test environment before the first
// test starts. The call is what matters; the pointer gives it a place to run.
const auto *const theme = render_support::addThemeEnvironment();

const QSize kPhone(390, 780);

QVariantMap position(double latitude, double longitude)
{
    return {{"latitude", latitude}, {"longitude", longitude}};
}

QVariantList route()
{
    return {position(45.4630, 9.1840), position(45.4652, 9.1872), position(45.4645, 9.1915),
            position(45.4668, 9.1950), position(45.4690, 9.1938)};
}

// Walks along the route in thirds of a segment and shifts each position slightly, so the path
// draws beside the route and not on top of it. For i = 4 the segment is 1 and t is 1/3: latitude
// 45.4652 * 2/3 + 45.4645 * 1/3 + 0.00012, about 45.46509.
QVariantList recorded(int count)
{
    const QVariantList planned = route();
    QVariantList path;
    for (int i = 0; i < count; ++i) {
        // The clamps keep both ends inside the route: with five positions the start stops at index
        // 3 and the end at 4. A count above 12 would go over the last segment again.
        const QVariantMap a = planned[std::min(i / 3, int(planned.size()) - 2)].toMap();
        const QVariantMap b = planned[std::min(i / 3 + 1, int(planned.size()) - 1)].toMap();
        const double t = (i % 3) / 3.0;
        path.append(position(a["latitude"].toDouble() * (1 - t) + b["latitude"].toDouble() * t + 0.00012,
                             a["longitude"].toDouble() * (1 - t) + b["longitude"].toDouble() * t - 0.0001));
    }
    return path;
}

QVariantList timedPath()
{
    QVariantList path;
    const QVariantList positions = recorded(9);
    for (int i = 0; i < positions.size(); ++i) {
        QVariantMap entry = positions[i].toMap();
        entry["timestamp"] = QDateTime(QDate(2026, 5, 4), QTime(9, 15, 30)).addSecs(i * 40);
        // Entry 4 has no speed key at all, and it is the one tapPathPoint taps, so the open card
        // is rendered for a point without a speed.
        if (i != 4) {
            entry["speed"] = 1.5 + i * 0.1;
        }
        path.append(entry);
    }
    return path;
}

// The count may be at most 4, the number of spots that are indexed here.
QVariantList markers(int count)
{
    const QVariantList spots = {position(45.4640, 9.1860), position(45.4651, 9.1884),
                                position(45.4637, 9.1902), position(45.4660, 9.1911)};
    QVariantList list;
    for (int i = 0; i < count; ++i) {
        QVariantMap entry = spots[i].toMap();
        // Only i = 1 is untreated among the four, so the scene with four markers shows both kinds
        // and the scene with one shows a treated marker.
        entry["treated"] = i % 3 != 1;
        list.append(entry);
    }
    return list;
}

// The inputs become initial properties of the QML scene. An empty act means the scene is judged as
// it first appears.
struct Scene {
    const char *name;
    const char *kind;
    QVariantMap inputs;
    // After the map is shown: a drag, a tap, ...
    std::function<void(QQuickView &, MapController &)> act;
};

// Moves from (200, 400) to (280, 352) in eight small steps. The moves in between let the map
// recognise a drag; a press and a release alone would not show it one.
void dragMap(QQuickView &view, MapController &)
{
    QPoint at(200, 400);
    QTest::mousePress(&view, Qt::LeftButton, {}, at);
    for (int step = 1; step <= 8; ++step) {
        QTest::mouseMove(&view, at + QPoint(step * 10, step * -6));
    }
    QTest::mouseRelease(&view, Qt::LeftButton, {}, at + QPoint(80, -48));
}

void tapPathPoint(QQuickView &view, MapController &controller)
{
    // Index 4 is the fifth entry of the path. Its pixel comes from the controller's current
    // camera, so the initial fit must have finished before this runs.
    const QVariantMap third = timedPath()[4].toMap();
    // The map sits 12 pixels inside the window.
    const QPointF pixel =
        controller.project(GeoPoint{third["latitude"].toDouble(), third["longitude"].toDouble()}) +
        QPointF(12, 12);
    // The map takes a click for a tap once the double-click interval has
    // passed without a second one; the card follows the tap.
    QSignalSpy tapped(&controller, &MapController::tapped);
    // The spy is in place before the click, so the signal cannot be missed. The offset of 4 and 3
    // is 5 pixels, near enough to select the point without hitting its centre.
    QTest::mouseClick(&view, Qt::LeftButton, {}, pixel.toPoint() + QPoint(4, 3));
    EXPECT_TRUE(tapped.wait(10000));
}

// Each name serves twice: it decides which items must be visible, and it becomes part of the saved
// picture's file name.
QList<Scene> scenes()
{
    return {
        {"live-waiting", "live", {{"isTracking", true}}, {}},
        {"live-following",
         "live",
         {{"kmlPoints", route()}, {"technicianPoints", recorded(8)}, {"isTracking", true}},
         {}},
        {"live-dragged",
         "live",
         {{"kmlPoints", route()}, {"technicianPoints", recorded(8)}, {"isTracking", true}},
         dragMap},
        {"points-none", "points", {}, {}},
        {"points-one", "points", {{"markers", markers(1)}}, {}},
        {"points-four", "points", {{"markers", markers(4)}}, {}},
        {"track-legend", "track", {{"kmlPoints", route()}, {"technicianPath", timedPath()}}, {}},
        {"track-card", "track", {{"kmlPoints", route()}, {"technicianPath", timedPath()}}, tapPathPoint},
        {"track-none", "track", {}, {}},
    };
}

// Nine languages times nine scenes open 81 windows one after the other. Server and localizer are
// declared outside the loops so that they outlive every view that uses them.
TEST(CampaignMapsRenderTest, EverySceneInEveryLanguage)
{
    FakeTileServer server(QStringLiteral("pk.campaign-render-token-0123456789"));
    MapboxConfig::use(server.settings());
    // Reset once the new settings are in place, so the scenes start from an empty cache and fetch
    // from this server.
    MapboxTileCache::reset();
    Localizer localizer;

    for (const char *code : {"de", "it", "en", "es", "fr", "nl", "pl", "pt", "ro"}) {
        const QString language = QString::fromLatin1(code);
        localizer.setLocale(language);
        const bool saved = language == "de" || language == "it";
        for (const Scene &scene : scenes()) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(language, scene.name).toStdString());
            QQuickView view;
            view.engine()->addImportPath(QStringLiteral("qrc:/"));
            view.setResizeMode(QQuickView::SizeRootObjectToView);
            QVariantMap initial = scene.inputs;
            initial["kind"] = scene.kind;
            initial["localizer"] = QVariant::fromValue<QObject *>(&localizer);
            // Initial properties take effect while the root object is created, so they must be set
            // before the source is.
            view.setInitialProperties(initial);
            view.resize(kPhone);
            view.setSource(
                QUrl::fromLocalFile(QStringLiteral(VANTORO_MAP_QML_DIR "/CampaignMapRenderScene.qml")));
            ASSERT_EQ(view.status(), QQuickView::Ready) << view.errors().value(0).toString().toStdString();
            view.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
            auto *map = view.rootObject()->property("map").value<QQuickItem *>();
            ASSERT_TRUE(map);
            auto *controller = map->property("controller").value<MapController *>();
            ASSERT_TRUE(controller);
            if (scene.act) {
                // A drag or a tap aims at the camera of the initial fit, so
                // it waits for that fit and the frames it starts.
                QObject *viewModel = map->property("viewModel").value<QObject *>();
                ASSERT_TRUE(viewModel);
                // Ready and fitted are separate conditions: the controller can have its size
                // before the view model has moved the camera, and a pixel worked out in between
                // would be wrong.
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] { return controller->isReady() && viewModel->property("initialFitDone").toBool(); },
                    15000));
                EXPECT_TRUE(waitUntilSettled(&view));
                scene.act(view, *controller);
            }
            int count = 0;
            // Tiles come in over HTTP after the window shows, so the check polls for up to 15
            // seconds. Settling comes afterwards, because a tile that has loaded still has to be
            // drawn.
            EXPECT_TRUE(QTest::qWaitFor([&] { return map_render_support::tilesLoaded(view, count); }, 15000));
            EXPECT_TRUE(waitUntilSettled(&view));
            const QStringList problems = textLayoutProblems(view.rootObject());
            EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();

            // An item that was never created counts as hidden, just like one that exists but is
            // invisible, so the checks hold for QML that loads parts on demand.
            const auto shown = [&](const char *name) {
                QQuickItem *item = render_support::findItem(view.rootObject(), QString::fromLatin1(name));
                return item && item->isVisible();
            };
            // This holds the scene's name, such as points-four, and not its kind field, which is
            // only points.
            const QString kind = QString::fromLatin1(scene.name);
            // Each comparison works in both directions: the item must show in its own scene and
            // stay away in the other eight. A re-centre button in live-following, before any drag,
            // would fail here.
            EXPECT_EQ(shown("waitingBanner"), kind == "live-waiting");
            EXPECT_EQ(shown("recenterButton"), kind == "live-dragged");
            EXPECT_EQ(shown("noPointsText"), kind == "points-none");
            EXPECT_EQ(shown("noTrackText"), kind == "track-none");
            EXPECT_EQ(shown("selectedPointCard"), kind == "track-card");
            EXPECT_EQ(shown("pointMarker4"), kind == "points-four");
            if (saved) {
                render_support::saveRender(&view,
                                           QStringLiteral("campaign-map-%1-phone-%2").arg(kind, language));
            }
        }
    }
    // Clears the cached tiles while the server they came from still exists.
    MapboxTileCache::reset();
}

} // namespace
