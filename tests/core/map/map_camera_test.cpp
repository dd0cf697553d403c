// The projection both ways, the camera moves, the tile URL and the tile grid
// at the zooms that matter (3, 16, 20 with enlarged zoom-19 tiles, 21 with
// none).
#include "core/map/map_camera.h"
#include "core/map/mapbox_config.h"
#include "core/map/tile_grid_model.h"
#include "core/map/tile_layer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The world is a square of 256 * 2^zoom pixels with its origin in the north-west corner, and the
// expected pixels follow from that.
TEST(MapCameraTest, ProjectsAndUnprojectsWebMercator)
{
    struct Case {
        GeoPoint point;
        double zoom;
        QPointF pixel;
    };
    // At zoom 0 the world is 256 wide, so (0, 0) falls on 128, 128. At zoom 2 it is 1024 wide, so
    // longitude 180 gives x = 1024, and the northern and southern limits give y = 0 and y = 1024.
    const Case cases[] = {
        {{0, 0}, 0, {128, 128}},
        {{0, -180}, 1, {0, 256}},
        {{MapCamera::maxLatitude, 180}, 2, {1024, 0}},
        {{-MapCamera::maxLatitude, 0}, 2, {512, 1024}},
        // Beyond the projection's edge the latitude is clamped.
        {{89.9, 0}, 0, {128, 0}},
    };
    for (const Case &c : cases) {
        const QPointF pixel = MapCamera::project(c.point, c.zoom);
        EXPECT_NEAR(pixel.x(), c.pixel.x(), 1e-6) << c.point.latitude << "," << c.point.longitude;
        EXPECT_NEAR(pixel.y(), c.pixel.y(), 1e-6) << c.point.latitude << "," << c.point.longitude;
    }
    // Round trips at fractional zooms.
    for (const GeoPoint point : {GeoPoint{45.4642, 9.19}, GeoPoint{-33.86, 151.2}, GeoPoint{64.1, -21.9}}) {
        for (const double zoom : {0.0, 3.7, 16.0, 20.5}) {
            const GeoPoint back = MapCamera::unproject(MapCamera::project(point, zoom), zoom);
            // 1e-9 degrees is about a tenth of a millimetre on the ground, so repeated conversions
            // do not visibly move a point.
            EXPECT_NEAR(back.latitude, point.latitude, 1e-9);
            EXPECT_NEAR(back.longitude, point.longitude, 1e-9);
        }
    }
    // Tile 14/8710/5853 lies north of Vicenza.
    const QPointF thiene = MapCamera::project({45.62, 11.39}, 14);
    // Dividing by the tile size and dropping the fraction gives the tile number: (11.39 + 180) /
    // 360 * 2^14 is about 8710.4, hence column 8710.
    EXPECT_EQ(int(thiene.x() / 256), 8710);
    EXPECT_EQ(int(thiene.y() / 256), 5853);
}

TEST(MapCameraTest, ZoomAroundAPixelKeepsItsPositionAndFitLeavesTheInset)
{
    MapCamera camera{{45.0, 9.0}, 12.3, QSizeF(800, 600)};
    // Chosen off the centre, by 210 and -160 pixels. Two levels are a factor of 4, so a zoom about
    // the centre would throw this position out to (1240, -340) instead of keeping it under the
    // pointer.
    const QPointF pointer(610, 140);
    const GeoPoint under = camera.fromView(pointer);
    const MapCamera zoomed = camera.zoomedAround(pointer, 14.3);
    EXPECT_DOUBLE_EQ(zoomed.zoom, 14.3);
    const QPointF after = zoomed.toView(under);
    EXPECT_NEAR(after.x(), pointer.x(), 1e-6);
    EXPECT_NEAR(after.y(), pointer.y(), 1e-6);

    // Panning moves the content with the finger: the old centre goes from (400, 300) to (430,
    // 280), so the camera's own centre moves the opposite way.
    const MapCamera panned = camera.pannedBy({30, -20});
    const QPointF moved = panned.toView(camera.center);
    EXPECT_NEAR(moved.x(), 400 + 30, 1e-6);
    EXPECT_NEAR(moved.y(), 300 - 20, 1e-6);

    const GeoBounds box{.minLat = 45.40, .maxLat = 45.50, .minLng = 9.10, .maxLng = 9.30};
    const MapCamera fitted = camera.fitted(box, 48, 22);
    // The north-west corner takes the largest latitude and the smallest longitude, because y grows
    // southwards on the screen.
    const QPointF nw = fitted.toView({box.maxLat, box.minLng});
    const QPointF se = fitted.toView({box.minLat, box.maxLng});
    // The tighter side touches the inset, the other stays inside it.
    EXPECT_GE(nw.x(), 48 - 1e-6);
    // With 48 pixels off each side, 704 by 504 remain for the box.
    EXPECT_GE(nw.y(), 48 - 1e-6);
    EXPECT_LE(se.x(), 800 - 48 + 1e-6);
    EXPECT_LE(se.y(), 600 - 48 + 1e-6);
    EXPECT_TRUE(std::abs(nw.x() - 48) < 1e-6 || std::abs(nw.y() - 48) < 1e-6);
    // The box would fit at about zoom 12.3, so a limit of 11 decides the result.
    EXPECT_DOUBLE_EQ(camera.fitted(box, 48, 11).zoom, 11);
}

TEST(MapboxConfigTest, FillsTheTileUrlTemplate)
{
    // The tile host ends in a slash on purpose; the expected URLs below contain it once, not
    // twice.
    const MapboxSettings settings{QStringLiteral("https://tiles.example/"),
                                  QStringLiteral("https://geo.example"), QStringLiteral("pk.TEST-token_1"),
                                  QStringLiteral("com.vantoro.test")};
    // The settings are shared by the whole program, so the earlier ones are kept and put back at
    // the end for the tests that follow.
    const MapboxSettings before = MapboxConfig::settings();
    MapboxConfig::use(settings);
    EXPECT_EQ(MapboxConfig::tileUrlTemplate(), "https://tiles.example/styles/v1/mapbox/streets-v12/tiles/256/"
                                               "{z}/{x}/{y}@2x?access_token=pk.TEST-token_1");
    EXPECT_EQ(MapboxConfig::tileUrl(14, 8710, 5853),
              "https://tiles.example/styles/v1/mapbox/streets-v12/tiles/256/14/8710/"
              "5853@2x?access_token=pk.TEST-token_1");
    EXPECT_EQ(MapboxConfig::userAgent(), "VantoroMap (com.vantoro.test)");

    const TileLayerOptions layer = buildMapboxStreetsTileLayer();
    EXPECT_EQ(layer.urlTemplate, MapboxConfig::tileUrlTemplate());
    // The URL asks for 256-pixel tiles at @2x. The doubled resolution is thus already in the path,
    // so the layer still lays out 256-pixel cells and leaves its own retina mode off.
    EXPECT_EQ(layer.tileSize, 256);
    EXPECT_FALSE(layer.retinaMode);
    EXPECT_EQ(layer.minNativeZoom, 0);
    // Tiles are fetched up to 19 while the map may go to 20; the last level enlarges the tiles of
    // zoom 19.
    EXPECT_EQ(layer.maxNativeZoom, 19);
    EXPECT_EQ(layer.maxZoom, 20);
    EXPECT_EQ(layer.userAgent, "VantoroMap (com.vantoro.test)");

    const AttributionOptions attribution = buildMapboxAttribution();
    EXPECT_EQ(attribution.alignment, Qt::AlignBottom | Qt::AlignRight);
    ASSERT_EQ(attribution.sources.size(), 2);
    EXPECT_EQ(attribution.sources[0].text, "Mapbox");
    EXPECT_EQ(attribution.sources[1].text, "OpenStreetMap contributors");
    EXPECT_TRUE(attribution.sources[0].underlined && attribution.sources[0].copyrightSign);
    EXPECT_FALSE(attribution.tapsOpenLinks);
    MapboxConfig::use(before);
}

TEST(TileGridModelTest, ShowsTheTilesOfTheCameraZoomUpTo20)
{
    struct Case {
        double zoom;
        int tileZoom;
        double scale;
    };
    // The tile zoom is the camera zoom rounded down and held at 19, and the scale is 2 to the
    // power of what remains. So 19.6 uses tiles of 19 at about 1.52 and 20 uses them at 2. At 21,
    // beyond the layer's limit, -1 means no tiles.
    const Case cases[] = {
        {3, 3, 1},   {16, 16, 1}, {16.4, 16, std::exp2(0.4)}, {19.6, 19, std::exp2(0.6)},
        {20, 19, 2}, {21, -1, 1},
    };
    TileLayerOptions layer;
    layer.urlTemplate = QStringLiteral("http://t/{z}/{x}/{y}");
    for (const Case &c : cases) {
        TileGridModel grid(layer);
        const MapCamera camera{{45.4642, 9.19}, c.zoom, QSizeF(1024, 768)};
        grid.update(camera);
        EXPECT_EQ(grid.tileZoom(), c.tileZoom) << c.zoom;
        if (c.tileZoom < 0) {
            EXPECT_EQ(grid.rowCount(), 0) << "nothing above zoom 20";
            continue;
        }
        EXPECT_NEAR(grid.layerScale(), c.scale, 1e-9) << c.zoom;
        // Every cell the view touches, and only those.
        const double cellOnScreen = 256 * c.scale;
        // The extra column and row allow for a view that starts in the middle of a tile. At zoom
        // 16 the cells are 256 pixels, giving 4 by 3 at least and 5 by 4 at most; at zoom 20 they
        // are 512, giving between 4 and 9.
        EXPECT_GE(grid.rowCount(), int(std::ceil(1024 / cellOnScreen)) * int(std::ceil(768 / cellOnScreen)));
        EXPECT_LE(grid.rowCount(),
                  int(std::ceil(1024 / cellOnScreen) + 1) * int(std::ceil(768 / cellOnScreen) + 1));
        // The centre's tile is among them, drawn where the camera puts it.
        const QPointF centre = MapCamera::project(camera.center, c.tileZoom);
        const QString key =
            QStringLiteral("%1/%2/%3").arg(c.tileZoom).arg(int(centre.x() / 256)).arg(int(centre.y() / 256));
        const int row = int(grid.tileKeys().indexOf(key));
        ASSERT_GE(row, 0) << key.toStdString();
        const QModelIndex index = grid.index(row);
        // A cell's left edge is stored in unscaled tile pixels relative to the layer, so it has to
        // be scaled and shifted by the layer's x to become a screen position.
        const double left =
            grid.layerX() + grid.data(index, TileGridModel::LeftRole).toInt() * grid.layerScale();
        // The camera's centre is at x = 512, half of 1024. Its tile begins to the left of that by
        // the centre's offset within the tile, times the scale.
        EXPECT_NEAR(left, 512 - std::fmod(centre.x(), 256) * c.scale, 1e-6);
        // The source names the image provider and the tile's key, not the server's URL.
        EXPECT_EQ(grid.data(index, TileGridModel::SourceRole).toString(), "image://vantoromaptiles/" + key);
    }

    // At zoom 3 the world (8 tiles) is narrower than a wide view: columns wrap.
    TileGridModel grid(layer);
    // At zoom 1 the world is two tiles, 512 pixels, across, and the view is 1600 wide and centred
    // close to the 180-degree line. Columns repeat on both sides, but the tile numbers asked for
    // must stay 0 or 1.
    grid.update(MapCamera{{0, 179}, 1, QSizeF(1600, 400)});
    for (const QString &key : grid.tileKeys()) {
        const QStringList parts = key.split('/');
        EXPECT_TRUE(parts[1].toInt() >= 0 && parts[1].toInt() < 2) << key.toStdString();
    }
}

TEST(TileGridModelTest, APanKeepsTheRowsThatStayVisible)
{
    TileLayerOptions layer;
    TileGridModel grid(layer);
    MapCamera camera{{45.4642, 9.19}, 15, QSizeF(800, 600)};
    grid.update(camera);
    // The keys are copied before the pan, since the second update changes the same grid in place.
    const QStringList before = grid.tileKeys();
    int removed = 0;
    int reset = 0;
    // Both ends of the removed range are inclusive, hence the + 1.
    QObject::connect(&grid, &QAbstractItemModel::rowsRemoved,
                     [&](const QModelIndex &, int first, int last) { removed += last - first + 1; });
    QObject::connect(&grid, &QAbstractItemModel::modelReset, [&] { ++reset; });
    grid.update(camera.pannedBy({-100, 0}));
    // A reset would make an attached view throw away and rebuild every tile, which would flicker
    // on each step of a drag.
    EXPECT_EQ(reset, 0);
    // 100 pixels is less than one 256-pixel tile, so at most one column leaves the view. 600
    // pixels touch at most ceil(600 / 256) + 1 = 4 rows, hence 4 tiles.
    EXPECT_LE(removed, 4);
    int kept = 0;
    for (const QString &key : grid.tileKeys()) {
        kept += before.contains(key) ? 1 : 0;
    }
    // The same bound seen from the other side: all but one column of the old tiles must still be
    // listed after the pan.
    EXPECT_GE(kept, int(before.size()) - 4);
}

} // namespace
