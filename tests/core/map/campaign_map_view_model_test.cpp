// The campaign maps' decisions in C++: the tap that selects a recorded
// point, the selected point's card, the camera each map starts with and the
// moves it makes when the view is ready, and the points map's zoom limit.
#include "core/map/live_tracking_map_view_model.h"
#include "core/map/schematic_points_map_view_model.h"
#include "core/map/schematic_track_map_view_model.h"
#include "l10n/generated/app_localizations.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using campaign_map::InitialCamera;

// Every point gets the same timestamp and, by default, no speed, so the points of a list differ
// only in where they lie.
TimedGeoPoint at(double x, double y, std::optional<double> speed = std::nullopt)
{
    // In these cases a position's latitude and longitude are its pixel.
    return {{y, x}, QDateTime(QDate(2026, 5, 4), QTime(9, 15, 30)), speed};
}

// The inverse of at(), used in place of a map projection: at(100, 200) stores latitude 200 and
// longitude 100, and comes back here as pixel (100, 200).
QPointF pixelOf(const GeoPoint &point)
{
    return {point.longitude, point.latitude};
}

// Distances are worked out in pixels through the projection passed in, so the test needs no
// controller or camera. The limit is inclusive: 128 - 100 = 28 selects, 28.5 does not.
TEST(SchematicTrackMapTest, ATapSelectsTheNearestPointWithin28Pixels)
{
    struct Case {
        const char *what;
        std::vector<TimedGeoPoint> points;
        QPointF tap;
        std::optional<std::size_t> selected;
    };
    // In the third case the tap at x = 118 is 18, 8 and 12 pixels from the points, so index 1
    // wins. In the fourth all three points are 10 pixels away, so a later point must be strictly
    // nearer to take over.
    const Case cases[] = {
        {"exactly 28 pixels selects", {at(100, 100), at(200, 200)}, {128, 100}, 0},
        {"28.5 pixels selects nothing", {at(100, 100), at(200, 200)}, {128.5, 100}, std::nullopt},
        {"the nearest wins", {at(100, 100), at(110, 100), at(130, 100)}, {118, 100}, 1},
        {"equal distances keep the earlier", {at(100, 100), at(120, 100), at(110, 90)}, {110, 100}, 0},
        {"a later point on the same spot does not replace it", {at(50, 50), at(50, 50)}, {50, 60}, 0},
        {"an empty list", {}, {0, 0}, std::nullopt},
    };
    for (const Case &c : cases) {
        const std::optional<TimedGeoPoint> chosen = nearestGeoPointWithinPixels(c.points, pixelOf, c.tap);
        // An assertion rather than an expectation: it leaves the test on a mismatch, so the
        // expected index can be dereferenced below whenever a point was chosen.
        ASSERT_EQ(chosen.has_value(), c.selected.has_value()) << c.what;
        if (chosen) {
            // The very element, not an equal one: the first of equals.
            const auto index =
                std::size_t(std::find_if(c.points.begin(), c.points.end(),
                                         [&](const TimedGeoPoint &p) { return p == *chosen; }) -
                            c.points.begin());
            EXPECT_EQ(index, *c.selected) << c.what;
        }
    }
}

// Checks the speed text twice, first from the formatter alone and then inside the card that a tap
// opens, so a failure shows which of the two steps broke.
TEST(SchematicTrackMapTest, TheCardShowsTimeAndSpeed)
{
    Localizer localizer;
    struct Case {
        const char *locale;
        std::optional<double> speed;
        QString speedText;
    };
    // Speeds go in as metres per second: 1.5 times 3.6 is 5.4 km/h. Both languages keep the
    // decimal point here. A speed of 0.0 is a real reading and shows as such; only a missing one
    // gets the not-available text.
    const Case cases[] = {
        {"it", 1.5, QStringLiteral("5.4 km/h")},
        {"de", 1.5, QStringLiteral("5.4 km/h")},
        {"it", 0.0, QStringLiteral("0.0 km/h")},
        {"it", std::nullopt, {}},
        {"de", std::nullopt, {}},
    };
    for (const Case &c : cases) {
        localizer.setLocale(c.locale);
        const AppLocalizations &texts = localizer.catalogue();
        // An empty speedText marks the cases without a speed. Their expected words depend on the
        // language, so they are read from the catalogue after setLocale.
        const QString expected = c.speedText.isEmpty() ? texts.commonNotAvailable() : c.speedText;
        EXPECT_EQ(SchematicTrackMapViewModel::_formattedSpeed(texts, c.speed), expected) << c.locale;

        SchematicTrackMapViewModel model;
        model.setLocalizer(&localizer);
        MapController controller;
        model.setController(&controller);
        // A path of one point, so any tap that selects something can only have selected this one.
        model.setTechnicianPath({{{45.0, 9.0}, QDateTime(QDate(2026, 5, 4), QTime(9, 15, 30)), c.speed}});
        controller.setViewportWidth(400);
        controller.setViewportHeight(300);
        // The pixel depends on the camera and on the view's size, so it is asked for only after
        // the controller has both dimensions.
        const QPointF onPoint = controller.project(GeoPoint{45.0, 9.0});
        // An offset of 3 and -4 is 5 pixels from the point, well inside the 28-pixel limit without
        // hitting it exactly.
        model._handleTap(onPoint.x() + 3, onPoint.y() - 4);
        ASSERT_TRUE(model.selectedPoint().has_value()) << c.locale;
        EXPECT_EQ(model.cardSpeed(), texts.mapSpeed(expected)) << c.locale;
        // 15:30 is the minutes and seconds of 09:15:30, which leaves the date's form and the
        // hour's style open to each language.
        EXPECT_TRUE(model.cardDateTime().contains(QStringLiteral("15:30")))
            << model.cardDateTime().toStdString();
        // A tap away closes the card.
        model._handleTap(onPoint.x() + 29, onPoint.y());
        // 29 pixels is one past the limit, so this tap finds no point, and finding none clears the
        // selection.
        EXPECT_FALSE(model.selectedPoint().has_value()) << c.locale;
    }
}

// The initial camera is a pure choice from the positions, tested through static functions without
// a controller. Centre and zoom are filled in even when a fit is present.
TEST(CampaignMapsTest, InitialCameraForNoneOneAndSeveralPoints)
{
    const GeoPoint milan{45.4642, 9.19};
    const GeoPoint a{41.90, 12.50};
    const GeoPoint b{41.91, 12.52};
    const GeoPoint c{41.92, 12.49};
    const auto timed = [](const GeoPoint &p) { return TimedGeoPoint{p, QDateTime(), std::nullopt}; };
    struct Case {
        const char *what;
        InitialCamera camera;
        GeoPoint center;
        double zoom;
        std::size_t fitted; // points of the fit; 0: none
        std::optional<double> fitMaxZoom;
    };
    // No position gives Milan at zoom 13. One gives that position, at 16 on the live and track
    // maps and 18 on the points map. Several add a fit over all of them: route {a, c} and path {a,
    // b} count as 4, since the shared a is not merged. Only the points map's fit carries its own
    // zoom limit.
    const Case cases[] = {
        {"live, nothing", LiveTrackingMapViewModel::initialCameraFor({}, {}), milan, 13, 0, std::nullopt},
        {"live, one route point", LiveTrackingMapViewModel::initialCameraFor({a}, {}), a, 16, 0,
         std::nullopt},
        {"live, one recorded point", LiveTrackingMapViewModel::initialCameraFor({}, {b}), b, 16, 0,
         std::nullopt},
        {"live, route and path: on the last recorded point",
         LiveTrackingMapViewModel::initialCameraFor({a, c}, {a, b}), b, 16, 4, std::nullopt},
        {"points, nothing", SchematicPointsMapViewModel::initialCameraFor({}), milan, 13, 0, std::nullopt},
        {"points, one", SchematicPointsMapViewModel::initialCameraFor({{a, true}}), a, 18, 0, std::nullopt},
        {"points, three", SchematicPointsMapViewModel::initialCameraFor({{b, true}, {a, false}, {c, true}}),
         b, 18, 3, 20.0},
        {"track, nothing", SchematicTrackMapViewModel::initialCameraFor({}, {}), milan, 13, 0, std::nullopt},
        {"track, one recorded point", SchematicTrackMapViewModel::initialCameraFor({}, {timed(b)}), b, 16, 0,
         std::nullopt},
        {"track, route and path: on the first route point",
         SchematicTrackMapViewModel::initialCameraFor({c, a}, {timed(b)}), c, 16, 3, std::nullopt},
    };
    for (const Case &k : cases) {
        EXPECT_EQ(k.camera.center, k.center) << k.what;
        EXPECT_EQ(k.camera.zoom, k.zoom) << k.what;
        // A camera without a fit counts as 0 points, so one comparison covers both a missing fit
        // and one with the wrong number of points.
        EXPECT_EQ(k.camera.fit ? k.camera.fit->points.size() : 0u, k.fitted) << k.what;
        if (k.camera.fit) {
            EXPECT_EQ(k.camera.fit->maxZoom, k.fitMaxZoom) << k.what;
        }
    }
}

// The view gets its size: the map is ready.
void showMap(MapController &controller)
{
    // The inset checks further down use 390 and 500 as plain numbers, so a change of size here has
    // to be made there as well.
    controller.setViewportWidth(390);
    controller.setViewportHeight(500);
}

TEST(CampaignMapsTest, WhatEachMapDoesWhenTheViewIsReady)
{
    const GeoPoint milan{45.4642, 9.19};
    const GeoPoint a{41.9, 12.5};
    const GeoPoint b{41.93, 12.55};
    struct Case {
        const char *what;
        // A function rather than a finished model, so each case builds its own when its turn comes
        // and no state passes from one case to the next.
        std::function<std::unique_ptr<CampaignMapViewModel>()> make;
        GeoPoint center;
        double zoom; // -1: a fit, checked by the positions' pixels
    };
    // The move on ready differs by map: the points map shifts its starting zoom by 0.0001, the
    // live and track maps go from 16 to 17 on a single position, and a track map without positions
    // does not move.
    const Case cases[] = {
        {"points map, none: a nudge below 13", [] { return std::make_unique<SchematicPointsMapViewModel>(); },
         milan, 13 - 0.0001},
        {"points map, one: at 18 - 0.0001",
         [&] {
             auto m = std::make_unique<SchematicPointsMapViewModel>();
             m->setMarkers(std::vector<MapPointMarker>{{a, true}});
             return m;
         },
         a, 18 - 0.0001},
        {"live map, one: zoom 17 on it",
         [&] {
             auto m = std::make_unique<LiveTrackingMapViewModel>();
             m->setInputs({}, {a}, true);
             return m;
         },
         a, 17},
        {"track map, one route point: zoom 17 on it",
         [&] {
             auto m = std::make_unique<SchematicTrackMapViewModel>();
             m->setKmlPoints(std::vector<GeoPoint>{a});
             return m;
         },
         a, 17},
        {"track map, nothing: stays", [] { return std::make_unique<SchematicTrackMapViewModel>(); }, milan,
         13},
        {"live map, two: fitted",
         [&] {
             auto m = std::make_unique<LiveTrackingMapViewModel>();
             m->setInputs({a}, {b}, false);
             return m;
         },
         a, -1},
    };
    for (const Case &c : cases) {
        std::unique_ptr<CampaignMapViewModel> model = c.make();
        MapController controller;
        // The controller is attached while it still has no size, so the first move has to wait;
        // the two initialFitDone checks around showMap pin that order.
        model->setController(&controller);
        EXPECT_FALSE(model->initialFitDone()) << c.what;
        showMap(controller);
        EXPECT_TRUE(model->initialFitDone()) << c.what;
        if (c.zoom >= 0) {
            EXPECT_NEAR(controller.latitude(), c.center.latitude, 1e-9) << c.what;
            EXPECT_NEAR(controller.longitude(), c.center.longitude, 1e-9) << c.what;
            EXPECT_NEAR(controller.zoom(), c.zoom, 1e-9) << c.what;
        } else {
            // Both positions inside the 48-pixel inset, one side touching it.
            const QPointF pa = controller.project(a);
            const QPointF pb = controller.project(b);
            // The inset leaves x between 48 and 342 and y between 48 and 452.
            for (const QPointF &p : {pa, pb}) {
                EXPECT_GE(p.x(), 48 - 1e-6) << c.what;
                EXPECT_LE(p.x(), 390 - 48 + 1e-6) << c.what;
                EXPECT_GE(p.y(), 48 - 1e-6) << c.what;
                EXPECT_LE(p.y(), 500 - 48 + 1e-6) << c.what;
            }
            // A fit that only stayed inside could be too far out, so one spread must fill its
            // space: 294 wide or 404 high. Here 0.05 degrees of longitude stand against 0.03 of
            // latitude, which Mercator stretches to about 0.04, so the width decides.
            EXPECT_TRUE(std::abs(std::abs(pa.x() - pb.x()) - (390 - 96)) < 1e-6 ||
                        std::abs(std::abs(pa.y() - pb.y()) - (500 - 96)) < 1e-6)
                << c.what;
        }
        // Once only.
        const double zoom = controller.zoom();
        // A second fit into 300 pixels would have only 204 between the insets and would lower the
        // zoom, so an unchanged zoom proves that none ran.
        controller.setViewportWidth(300);
        EXPECT_EQ(controller.zoom(), zoom) << c.what;
    }
}

TEST(CampaignMapsTest, TwoMarkersTenMetresApartStopAtZoom20)
{
    // About 10 m apart in Milan.
    const GeoPoint first{45.46420, 9.19000};
    // 0.00009 degrees of latitude is about 10 metres. At zoom 20 that covers roughly 96 pixels of
    // the 404 available, so a fit without a limit would go about two levels closer.
    const GeoPoint second{45.46429, 9.19000};
    SchematicPointsMapViewModel model;
    model.setMarkers(std::vector<MapPointMarker>{{first, true}, {second, false}});
    MapController controller;
    model.setController(&controller);
    showMap(controller);
    // The fit stops at 20, then the ready nudge swings 0.0001 below it.
    EXPECT_NEAR(controller.zoom(), 20 - 0.0001, 1e-9);
    EXPECT_EQ(controller.maxZoom(), 20);

    // A third point: refitted after the frame, the nudge back up is held at 20.
    model.setMarkers(
        std::vector<MapPointMarker>{{first, true}, {second, false}, {{45.46425, 9.19005}, true}});
    // Setting the markers only schedules the refit, so the camera has not moved yet when the call
    // returns.
    EXPECT_NEAR(controller.zoom(), 20 - 0.0001, 1e-9) << "not before the frame";
    // Waiting runs the event loop, which lets the scheduled refit happen.
    QTest::qWait(20);
    EXPECT_NEAR(controller.zoom(), 20, 1e-9);
    // Numbers start at 1 and follow the order of the list, so the last of three markers carries 3.
    EXPECT_EQ(model.numberedMarkers().last().toMap().value("number").toInt(), 3);
}

} // namespace
