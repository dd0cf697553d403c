// Renders a map in a real window under a virtual X server with the Material
// style, at a desktop and a phone size, at zooms 3 and 16, 20 (enlarged
// zoom-19 tiles) and 21 (background only), with a polyline, two markers and
// the attribution; tiles come from the stand-in's tile path. The pictures go
// to <build>/renders/ for a person to look at.
#include "core/map/map_controller.h"
#include "core/map/mapbox_tile_cache.h"
#include "fake_tile_server.h"
#include "map_render_support.h"
#include "support/render_support.h"

#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Vantoro_MapPlugin)

namespace {

using map_render_support::tilesLoaded;

TEST(SlippyMapRenderTest, ZoomsAndSizes)
{
    QQuickStyle::setStyle(QStringLiteral("Material"));
    FakeTileServer server(QStringLiteral("pk.render-test-token-0123456789"));
    MapboxConfig::use(server.settings());
    MapboxTileCache::reset();

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl::fromLocalFile(QStringLiteral(VANTORO_MAP_QML_DIR "/MapRenderScene.qml")));
    ASSERT_EQ(view.status(), QQuickView::Ready);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    auto *controller = view.rootObject()
                           ->property("map")
                           .value<QQuickItem *>()
                           ->property("controller")
                           .value<MapController *>();
    ASSERT_TRUE(controller);

    struct Size {
        const char *name;
        QSize size;
    };
    const Size sizes[] = {{"desktop", {1280, 800}}, {"phone", {390, 780}}};
    const double zooms[] = {3, 16, 20, 21};
    for (const Size &size : sizes) {
        render_support::resize(&view, size.size);
        for (const double zoom : zooms) {
            // Close up, centred on the live marker so that it shows.
            controller->moveTo(zoom >= 20 ? GeoPoint{45.4645, 9.1930} : GeoPoint{45.4652, 9.1925}, zoom);
            int count = 0;
            EXPECT_TRUE(QTest::qWaitFor([&] { return tilesLoaded(view, count); }, 15000)) << zoom;
            if (zoom > 20) {
                EXPECT_EQ(count, 0) << "nothing above zoom 20";
            } else {
                EXPECT_GT(count, 0);
                EXPECT_EQ(controller->tileGrid()->tileZoom(), std::min(int(zoom), 19));
            }
            const QImage picture = render_support::saveRender(
                &view, QStringLiteral("map-%1-zoom%2").arg(size.name).arg(int(zoom)));
            EXPECT_EQ(picture.size(), size.size * view.devicePixelRatio());
        }
    }
    MapboxTileCache::reset();
}

} // namespace
