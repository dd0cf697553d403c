// A planned route's projection for a view: thinned to what the view shows
// without changing what is drawn, whole for a sparse route, and handed to
// QML by the controller as one polygon.
#include "core/map/map_controller.h"
#include "core/map/map_route.h"

#include <QPolygonF>

#include <gtest/gtest.h>

#include <cmath>

namespace {

MapCamera cameraAt(GeoPoint center, double zoom)
{
    MapCamera camera;
    camera.center = center;
    camera.zoom = zoom;
    camera.viewport = QSizeF(800, 400);
    return camera;
}

// A walk of `count` positions from `start`, each `step` degrees east and a
// little north or south.
std::vector<GeoPoint> walk(GeoPoint start, int count, double step)
{
    std::vector<GeoPoint> points;
    for (int i = 0; i < count; ++i) {
        points.push_back({start.latitude + step * 0.3 * ((i % 7) - 3), start.longitude + step * i});
    }
    return points;
}

double distance(const QPointF &a, const QPointF &b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Every pixel kept is the view pixel of a route position, in route order,
// and the first and last positions are kept.
void expectOrderedSubset(const QPolygonF &pixels, const std::vector<GeoPoint> &points,
                         const MapCamera &camera, const char *what)
{
    ASSERT_FALSE(pixels.isEmpty()) << what;
    EXPECT_LT(distance(pixels.first(), camera.toView(points.front())), 1e-6) << what;
    EXPECT_LT(distance(pixels.last(), camera.toView(points.back())), 1e-6) << what;
    std::size_t next = 0;
    for (const QPointF &pixel : pixels) {
        while (next < points.size() && distance(camera.toView(points[next]), pixel) > 1e-6) {
            ++next;
        }
        ASSERT_LT(next, points.size()) << what << ": a pixel that is no position's, or out of order";
        ++next;
    }
}

TEST(MapRouteTest, ProjectsWhatTheViewShows)
{
    const GeoPoint milan{45.4642, 9.19};
    struct Case {
        const char *what;
        std::vector<GeoPoint> points;
        MapCamera camera;
        // At most this many pixels (-1: exactly one per position).
        int most;
    };
    const std::vector<GeoPoint> dense = walk(milan, 200'000, 0.000003);
    const Case cases[] = {
        // Positions tens of pixels apart: every one is kept.
        {"sparse route", walk(milan, 40, 0.0005), cameraAt({milan.latitude, milan.longitude + 0.01}, 15), -1},
        // 200,000 positions on a few hundred pixels: what stays is about
        // one per pixel of the line.
        {"dense route at its fit", dense, cameraAt({milan.latitude, milan.longitude + 0.3}, 10), 2000},
        // Zoomed in on its start: the long run beyond the right edge
        // collapses to its ends.
        {"dense route zoomed in", dense, cameraAt(milan, 19), 2000},
    };
    for (const Case &c : cases) {
        const MapRoute route(c.points);
        const QPolygonF pixels = projectRoute(route, c.camera);
        expectOrderedSubset(pixels, c.points, c.camera, c.what);
        if (c.most < 0) {
            EXPECT_EQ(pixels.size(), qsizetype(c.points.size())) << c.what;
        } else {
            EXPECT_LE(pixels.size(), c.most) << c.what;
        }
        // Inside the view, no position left out lies further than half a
        // pixel from the last one kept before it.
        const QRectF view(QPointF(0, 0), c.camera.viewport);
        qsizetype kept = 0;
        for (const GeoPoint &point : c.points) {
            const QPointF pixel = c.camera.toView(point);
            if (kept + 1 < pixels.size() && distance(pixels[kept + 1], pixel) < 1e-6) {
                ++kept;
                continue;
            }
            if (view.contains(pixel) && view.contains(pixels[kept]) &&
                distance(pixels[kept], pixel) >= 1e-6) {
                ASSERT_LT(distance(pixels[kept], pixel), 0.5 + 1e-9) << c.what;
            }
        }
    }
    EXPECT_TRUE(projectRoute(MapRoute(), cameraAt(milan, 10)).isEmpty());
}

TEST(MapRouteTest, ARunBeyondOneEdgeKeepsItsEnds)
{
    // In the view, far out beyond its left edge and back.
    const GeoPoint milan{45.4642, 9.19};
    const MapCamera camera = cameraAt(milan, 16);
    std::vector<GeoPoint> points = {milan};
    for (int i = 1; i <= 1000; ++i) {
        points.push_back({milan.latitude + 0.0001 * (i % 5), milan.longitude - 0.05 - 0.0001 * i});
    }
    points.push_back({milan.latitude + 0.001, milan.longitude});
    const QPolygonF pixels = projectRoute(MapRoute(points), camera);
    expectOrderedSubset(pixels, points, camera, "run beyond the left edge");
    // The two positions in the view and the first and last of the run.
    EXPECT_EQ(pixels.size(), 4);
}

TEST(MapRouteTest, TheControllerProjectsARouteAsOnePolygonAndAListAsBefore)
{
    MapController controller;
    controller.setViewportWidth(800);
    controller.setViewportHeight(400);
    controller.moveTo(GeoPoint{45.4642, 9.19}, 15);
    const std::vector<GeoPoint> points = walk({45.4642, 9.19}, 10, 0.0005);

    const QVariant routePixels = controller.projectPath(QVariant::fromValue(MapRoute(points)));
    ASSERT_EQ(routePixels.metaType(), QMetaType::fromType<QPolygonF>());
    const QPolygonF polygon = routePixels.value<QPolygonF>();
    ASSERT_EQ(polygon.size(), 10);

    QVariantList list;
    for (const GeoPoint &point : points) {
        list.append(QVariantMap{{QStringLiteral("latitude"), point.latitude},
                                {QStringLiteral("longitude"), point.longitude}});
    }
    const QVariantList listPixels = controller.projectPath(list).toList();
    ASSERT_EQ(listPixels.size(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_LT(distance(listPixels.at(i).toPointF(), polygon.at(i)), 1e-9);
    }
}

} // namespace
