// The live tracking map with a recorded path of 10,000 points over 200
// cached tiles: the frame time of a pan (camera move, the path projected
// again, tiles, scene graph, render) and of adding one point while following
// (the new path handed to the map, the camera moved to the point, the frame
// rendered), against the floor of the map pan benchmark: drawing the same
// tile images at the same places with QPainter, measured in the same run.
//
// Run by hand, with a display or under xvfb-run:
//   xvfb-run -a -s "-screen 0 1600x1200x24" build/benchmarks/map/live_map_benchmark
#include "core/theme/app_theme.h"
#include "l10n/localizer.h"
#include "map_benchmark_support.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRandomGenerator>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(Vantoro_MapPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)

namespace {

using namespace map_benchmark;

constexpr int kPathPoints = 10000;
constexpr int kAddedPoints = 300;

// A walk of about 5 metres a step over the middle of the tile block.
QVariantList walk(int count, QPointF &world)
{
    QVariantList path;
    QRandomGenerator random(46);
    double heading = 0;
    for (int i = 0; i < count; ++i) {
        heading += (random.generateDouble() - 0.5) * 0.6;
        world += QPointF(std::cos(heading), std::sin(heading)) * 0.9;
        const GeoPoint at = MapCamera::unproject(world, kZoom);
        path.append(QVariantMap{{"latitude", at.latitude}, {"longitude", at.longitude}});
    }
    return path;
}

TEST(LiveMapBenchmark, PanAndAddingAPointAgainstQPainterFloor)
{
    AppTheme::install();
    QTemporaryDir documents;
    const QHash<QPoint, QImage> images = storeTileBlock(documents);
    Localizer localizer;

    QTemporaryDir sceneDir;
    const QString scene = sceneDir.filePath("Scene.qml");
    QFile file(scene);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("import QtQuick\nimport Vantoro.Map\nLiveTrackingMap {}\n");
    file.close();
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(kView);
    view.setInitialProperties({{"localizer", QVariant::fromValue<QObject *>(&localizer)}});
    view.setSource(QUrl::fromLocalFile(scene));
    ASSERT_EQ(view.status(), QQuickView::Ready);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QQuickItem *map = view.rootObject();
    auto *controller = map->property("controller").value<MapController *>();
    ASSERT_TRUE(controller);

    QPointF world((kFirstColumn + kColumns / 2.0) * 256, (kFirstRow + kRows / 2.0) * 256);
    QVariantList path = walk(kPathPoints, world);
    map->setProperty("technicianPoints", path);
    QTest::qWait(100);

    // Pan: the path stays, the camera sweeps the block.
    const std::vector<QPointF> sweep = panPath(600);
    viewFrameMs(view, *controller, sweep); // loads every tile into the view
    QTest::qWait(500);
    const double panMs = viewFrameMs(view, *controller, sweep);

    // Adding one point a frame while tracking and following.
    controller->moveTo(MapCamera::unproject(world, kZoom), kZoom);
    map->setProperty("isTracking", true);
    QTest::qWait(100);
    QSignalSpy swapped(&view, &QQuickWindow::frameSwapped);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kAddedPoints; ++i) {
        path.append(walk(1, world));
        map->setProperty("technicianPoints", path);
        // The camera follows after the current frame: wait for the frame
        // that shows it.
        swapped.clear();
        swapped.wait(1000);
    }
    const double addMs = double(timer.nsecsElapsed()) / 1e6 / kAddedPoints;
    const GeoPoint last = MapCamera::unproject(world, kZoom);
    EXPECT_NEAR(controller->latitude(), last.latitude, 1e-6) << "the camera followed";

    const double floorMs = painterFrameMs(images, sweep);
    std::printf("live map with a %d-point path over %d cached tiles at %dx%d\n", kPathPoints,
                kColumns * kRows, kView.width(), kView.height());
    std::printf("  pan             %7.3f ms/frame (%5.1f fps), %6.2f x the floor\n", panMs, 1000.0 / panMs,
                panMs / floorMs);
    std::printf("  add one point   %7.3f ms/frame (%5.1f fps), %6.2f x the floor\n", addMs, 1000.0 / addMs,
                addMs / floorMs);
    std::printf("  QPainter floor  %7.3f ms/frame (%5.1f fps); 60 fps needs %.2f ms/frame\n", floorMs,
                1000.0 / floorMs, 1000.0 / 60);
    MapboxTileCache::reset();
}

} // namespace
