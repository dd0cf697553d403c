// Panning a map over 200 cached tiles: the time of a frame of the map view
// (camera move, tile grid, scene graph, render) against a floor of drawing
// the same tile images at the same places with QPainter into an image,
// measured in the same run; the aim is 60 frames a second.
//
// Run by hand, with a display or under xvfb-run:
//   xvfb-run -a -s "-screen 0 1600x1200x24" build/benchmarks/map/map_pan_benchmark
#include "map_benchmark_support.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(Vantoro_MapPlugin)

namespace {

using namespace map_benchmark;

TEST(MapPanBenchmark, FrameTimeAgainstQPainterFloor)
{
    QTemporaryDir documents;
    const QHash<QPoint, QImage> images = storeTileBlock(documents);

    QTemporaryDir sceneDir;
    const QString scene = sceneDir.filePath("Scene.qml");
    QFile file(scene);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("import QtQuick\nimport Vantoro.Map\n"
               "SlippyMap { MapTileLayer {} MapAttribution {} }\n");
    file.close();
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(kView);
    view.setSource(QUrl::fromLocalFile(scene));
    ASSERT_EQ(view.status(), QQuickView::Ready);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    auto *controller = view.rootObject()->property("controller").value<MapController *>();
    ASSERT_TRUE(controller);

    const std::vector<QPointF> path = panPath(600);
    // A first sweep loads every tile into the view's image cache.
    viewFrameMs(view, *controller, path);
    QTest::qWait(500);
    const double viewMs = viewFrameMs(view, *controller, path);
    const double floorMs = painterFrameMs(images, path);

    std::printf("map pan over %d cached tiles, %d frames at %dx%d\n", kColumns * kRows, int(path.size()),
                kView.width(), kView.height());
    std::printf("  map view        %7.3f ms/frame (%5.1f fps)\n", viewMs, 1000.0 / viewMs);
    std::printf("  QPainter floor  %7.3f ms/frame (%5.1f fps)\n", floorMs, 1000.0 / floorMs);
    std::printf("  ratio           %7.2f x the floor; 60 fps needs %.2f ms/frame: %s\n", viewMs / floorMs,
                1000.0 / 60, viewMs <= 1000.0 / 60 ? "met" : "missed");
    MapboxTileCache::reset();
}

} // namespace
