// The boxes and tile arithmetic of the prefetch: a single point's box, the
// lazy enumeration against the estimate, the edges of the world, the shrink
// towards the position within the budget, and the place boxes read from
// geocoding answers.
#include "core/map/mapbox_geocoding.h"
#include "core/map/mapbox_tile_prefetcher.h"
#include "core/map/tile_enumeration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <tuple>

namespace {

// Drains the lazy enumeration into a vector, so that a test can look at its size, its ends and its
// neighbouring keys. It holds every key in memory and therefore suits small boxes; a world box
// would never fit.
std::vector<TileKey> collect(const GeoBounds &bounds)
{
    std::vector<TileKey> tiles;
    for (const TileKey &tile : enumerateTiles(bounds)) {
        tiles.push_back(tile);
    }
    return tiles;
}

TEST(TileEnumerationTest, ASinglePointCoversSeventyTilesInOrder)
{
    // A lone point has no extent, so it is widened by 0.00025 degrees each way: latitude 45
    // becomes 44.99975 to 45.00025.
    const GeoBounds box = GeoBounds::of({{45, 9}});
    EXPECT_NEAR(box.maxLat - box.minLat, 0.0005, 1e-12);
    EXPECT_NEAR(box.maxLng - box.minLng, 0.0005, 1e-12);
    EXPECT_NEAR((box.maxLat + box.minLat) / 2, 45, 1e-12);
    EXPECT_NEAR((box.maxLng + box.minLng) / 2, 9, 1e-12);

    const std::vector<TileKey> tiles = collect(box);
    // With a tile of margin on each side, zooms 14 and 15 take 3 x 3 tiles. From zoom 16 the box
    // crosses a row boundary: 3 x 4 at 16, 17 and 18. At 19 it crosses a column boundary too: 4 x
    // 4. That makes 9 + 9 + 12 + 12 + 12 + 16 = 70.
    EXPECT_EQ(tiles.size(), 70u);
    EXPECT_EQ(estimateTileCount(box), 70);
    // Zoom, then x, then y ascending; every key once.
    for (std::size_t i = 1; i < tiles.size(); ++i) {
        // Tuples compare field by field, and the strict comparison fails on equal keys, so one
        // check covers both order and uniqueness.
        const auto before = std::tie(tiles[i - 1].zoom, tiles[i - 1].x, tiles[i - 1].y);
        const auto after = std::tie(tiles[i].zoom, tiles[i].x, tiles[i].y);
        EXPECT_LT(before, after) << i;
    }
    // Zoom is the leading sort field, so the two ends of the list give the lowest and the highest
    // zoom.
    EXPECT_EQ(tiles.front().zoom, 14);
    EXPECT_EQ(tiles.back().zoom, 19);
    // The covering tile plus one of margin on every side at zoom 14.
    EXPECT_EQ(tiles.front().x, tile_enumeration::column(9, 14) - 1);
    // Rows count from the north, so the margin row lies above the point: latitude 45 is in row
    // 5893 and the enumeration starts at 5892.
    EXPECT_EQ(tiles.front().y, tile_enumeration::row(45, 14) - 1);
}

TEST(TileEnumerationTest, EdgesOfTheWorldStayInsideTheGrid)
{
    // Neither value can be turned into a tile index by arithmetic alone; the last two rows of the
    // table expect a defined tile for them all the same.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char *what;
        double latitude;
        double longitude;
        int column; // at zoom 14; -1: the last
        int row;
    };
    // Zoom 14 has 16384 columns and rows, with zero degrees at 8192. Longitude 180 works out as
    // column 16384, one past the end, and has to be pulled back to 16383. Latitudes beyond the
    // Mercator limit of about 85.05 go to the first or last row, and not-a-number goes to 0.
    const Case cases[] = {
        {"longitude 180", 0, 180, -1, 8192},       {"longitude -180", 0, -180, 0, 8192},
        {"latitude 85.0511", 85.0511, 0, 8192, 0}, {"latitude 89.9", 89.9, 0, 8192, 0},
        {"latitude -90", -90, 0, 8192, -1},        {"latitude -100 and longitude 500", -100, 500, -1, -1},
        {"infinite coordinates", inf, -inf, 0, 0}, {"not a number", nan, nan, 0, 0},
    };
    for (const Case &c : cases) {
        const int last = (1 << 14) - 1;
        EXPECT_EQ(tile_enumeration::column(c.longitude, 14), c.column < 0 ? last : c.column) << c.what;
        EXPECT_EQ(tile_enumeration::row(c.latitude, 14), c.row < 0 ? last : c.row) << c.what;
        // The same extreme point then goes through the box and the enumeration, where widening and
        // margin push further over the edge than the bare index does.
        const GeoBounds box = GeoBounds::of({{c.latitude, c.longitude}});
        qint64 count = 0;
        for (const TileKey &tile : enumerateTiles(box)) {
            // The grid doubles with each zoom, so the permitted range has to be worked out per
            // tile: 16384 at zoom 14, 524288 at 19.
            const int n = 1 << tile.zoom;
            EXPECT_TRUE(tile.x >= 0 && tile.x < n && tile.y >= 0 && tile.y < n) << c.what;
            ++count;
        }
        // Estimate and enumeration must clip at the edges in the same way. The check for a
        // positive count keeps two empty results from passing as agreement.
        EXPECT_EQ(count, estimateTileCount(box)) << c.what;
        EXPECT_GT(count, 0) << c.what;
    }
}

TEST(TileEnumerationTest, ShrinkingKeepsTheBudget)
{
    struct Case {
        const char *what;
        GeoBounds box;
        GeoPoint point;
        // Zero in this field or in the last one means no fixed number: the shrunk box must then
        // keep the count it had before.
        qint64 before;
        int shrinks; // spans scaled by 0.7 this often
        qint64 after;
    };
    const GeoPoint milan{45.4642, 9.19};
    const GeoPoint rome{41.9, 12.5};
    const Case cases[] = {
        {"a place known by its centre", GeoBounds::of({{45.4342, 9.16}, {45.4942, 9.22}}), milan, 15629, 3,
         2146},
        // The Part stops after eight shrinks at 5,280 tiles.
        {"a large place", GeoBounds::of({{41.6, 12.2}, {42.2, 12.8}}), rome, 1379986, 9, 2845},
        {"a small place", GeoBounds::of({{45.46, 9.185}, {45.47, 9.195}}), milan, 0, 0, 0},
    };
    for (const Case &c : cases) {
        const qint64 before = estimateTileCount(c.box);
        if (c.before > 0) {
            EXPECT_EQ(before, c.before) << c.what;
        }
        // Each round multiplies both spans by the shrink factor, so the spans tell how many rounds
        // were run: three rounds leave 0.343 of the original, nine about 0.04.
        const GeoBounds shrunk = MapboxTilePrefetcher::_shrinkToFitBudget(c.box, c.point);
        const double factor = std::pow(MapboxTilePrefetcher::shrinkFactor, c.shrinks);
        EXPECT_NEAR(shrunk.maxLat - shrunk.minLat, (c.box.maxLat - c.box.minLat) * factor, 1e-9) << c.what;
        EXPECT_NEAR(shrunk.maxLng - shrunk.minLng, (c.box.maxLng - c.box.minLng) * factor, 1e-9) << c.what;
        EXPECT_EQ(estimateTileCount(shrunk), c.after > 0 ? c.after : before) << c.what;
        // A box already within the budget is returned where it was. The small place is centred on
        // latitude 45.465, not on the point's 45.4642, so this check would fail for it.
        if (c.shrinks > 0) {
            EXPECT_NEAR((shrunk.maxLat + shrunk.minLat) / 2, c.point.latitude, 1e-9) << c.what;
            EXPECT_NEAR((shrunk.maxLng + shrunk.minLng) / 2, c.point.longitude, 1e-9) << c.what;
        }
    }
    // The first case in plain numbers: a span of 0.06 degrees times 0.343 is 0.02058.
    EXPECT_NEAR(MapboxTilePrefetcher::_shrinkToFitBudget(cases[0].box, milan).maxLat -
                    MapboxTilePrefetcher::_shrinkToFitBudget(cases[0].box, milan).minLat,
                0.02058, 1e-9);

    // A world-sized answer: hundreds of billions of tiles, shrunk into the budget.
    const GeoBounds world = GeoBounds::of({{-90, -180}, {90, 180}});
    // Zoom 19 alone has 2^38 tiles, so the count needs 64 bits, and the cast must come before the
    // shift. Only the estimate is asked for here, since walking that many keys would take far too
    // long.
    EXPECT_GT(estimateTileCount(world), qint64(1) << 36);
    const qint64 fitted = estimateTileCount(MapboxTilePrefetcher::_shrinkToFitBudget(world, milan));
    EXPECT_LE(fitted, MapboxTilePrefetcher::tileBudget);
    EXPECT_GT(fitted, 0);
}

TEST(MapboxGeocodingTest, ReadsThePlaceBoxOfAnAnswer)
{
    struct Case {
        const char *what;
        const char *body;
        // Empty means that the answer must yield no box at all.
        std::optional<GeoBounds> box;
    };
    // The JSON lists west, south, east, north, while GeoBounds takes minLat, maxLat, minLng,
    // maxLng, so the numbers change places between the two columns. A centre alone is widened by
    // 0.03 degrees each way: 9.19 gives 9.16 to 9.22.
    const Case cases[] = {
        {"bbox", R"({"features":[{"bbox":[9.04,45.38,9.28,45.54],"center":[9.19,45.46]}]})",
         GeoBounds{45.38, 45.54, 9.04, 9.28}},
        {"centre only", R"({"features":[{"center":[9.19,45.4642]}]})",
         GeoBounds{45.4342, 45.4942, 9.16, 9.22}},
        {"bbox of another length falls back to the centre",
         R"({"features":[{"bbox":[9.04,45.38,9.28],"center":[9.19,45.4642]}]})",
         GeoBounds{45.4342, 45.4942, 9.16, 9.22}},
        {"only the first feature counts", R"({"features":[{"center":[9.19,45.4642]},{"bbox":[1,2,3,4]}]})",
         GeoBounds{45.4342, 45.4942, 9.16, 9.22}},
        {"a point-sized bbox is widened", R"({"features":[{"bbox":[9,45,9,45]}]})",
         GeoBounds{44.99975, 45.00025, 8.99975, 9.00025}},
        {"neither bbox nor centre", R"({"features":[{"text":"Milano"}]})", std::nullopt},
        {"a centre of another length", R"({"features":[{"center":[9.19]}]})", std::nullopt},
        {"no features", R"({"features":[]})", std::nullopt},
        {"features absent", R"({"type":"FeatureCollection"})", std::nullopt},
        {"features not a list", R"({"features":{"center":[9.19,45.46]}})", std::nullopt},
        {"a feature that is no object", R"({"features":[[9.19,45.46]]})", std::nullopt},
        {"a bbox that is not a list does not try the centre",
         R"({"features":[{"bbox":"9,45,9,45","center":[9.19,45.46]}]})", std::nullopt},
        {"a bbox entry that is no number does not try the centre",
         R"({"features":[{"bbox":[9.04,"45.38",9.28,45.54],"center":[9.19,45.46]}]})", std::nullopt},
        {"a bbox entry that is not finite", R"({"features":[{"bbox":[9.04,1e999,9.28,45.54]}]})",
         std::nullopt},
        {"a centre entry that is not finite", R"({"features":[{"center":[-1e999,45.46]}]})", std::nullopt},
        {"a centre entry that is no number", R"({"features":[{"center":[null,45.46]}]})", std::nullopt},
        {"not JSON", "<html>captive portal</html>", std::nullopt},
        {"a list instead of an object", "[1,2]", std::nullopt},
    };
    for (const Case &c : cases) {
        const std::optional<GeoBounds> box = MapboxGeocoding::placeBoundsFromAnswer(c.body);
        // This has to be a fatal check: once it holds, both boxes are present or both are absent,
        // and the test of one below also covers reading the other.
        ASSERT_EQ(box.has_value(), c.box.has_value()) << c.what;
        if (box) {
            EXPECT_NEAR(box->minLat, c.box->minLat, 1e-9) << c.what;
            EXPECT_NEAR(box->maxLat, c.box->maxLat, 1e-9) << c.what;
            EXPECT_NEAR(box->minLng, c.box->minLng, 1e-9) << c.what;
            EXPECT_NEAR(box->maxLng, c.box->maxLng, 1e-9) << c.what;
        }
    }
}

TEST(MapboxGeocodingTest, WritesCoordinatesInTheShortestForm)
{
    // The text uses as few digits as still give back the same double, never an exponent, and at
    // least one decimal: 180 becomes 180.0, and 0.00001 is written out in full.
    const std::pair<double, const char *> cases[] = {
        {9.19, "9.19"},
        {45.4642, "45.4642"},
        {45.0, "45.0"},
        {-0.5, "-0.5"},
        {0.00001, "0.00001"},
        {180, "180.0"},
        {-73.98765432109876, "-73.98765432109876"},
    };
    for (const auto &[value, text] : cases) {
        EXPECT_EQ(MapboxGeocoding::coordinateText(value), QString::fromLatin1(text)) << text;
    }
}

} // namespace
