// The tile path: generated 512-pixel PNGs for the right token only, the
// User-Agents and requests per tile it records, and injected faults (a
// status, a delay, an HTML page with 200).
#include "devbackend/devbackend_fixture.h"

#include <QImage>

#include <chrono>

using namespace devbackend_testing;

namespace {

using TileTest = DevBackendTest;

// The tile is given as zoom/column/row, for example 14/8710/5853. The size 256 in the path
// together with @2x is why the image is expected to be 512 pixels wide.
std::string tilePath(const std::string &tile, const std::string &token)
{
    return "/styles/v1/mapbox/streets-v12/tiles/256/" + tile + "@2x?access_token=" + token;
}

TEST_F(TileTest, AnswersGeneratedTilesForTheTokenAndRecordsTheRequests)
{
    const std::string token = api().env().mapTileToken;
    ASSERT_FALSE(token.empty());
    // The tile requests of this test all send this one value, so the list of recorded agents must
    // come out with a single entry.
    const httplib::Headers agent{{"User-Agent", "VantoroMap (com.vantoro.test)"}};

    const HttpResult tile = api().send("GET", tilePath("14/8710/5853", token), {}, agent, false);
    ASSERT_EQ(tile.status, 200);
    EXPECT_EQ(tile.headers.find("Content-Type")->second, "image/png");
    const QImage image = QImage::fromData(QByteArray::fromStdString(tile.body), "PNG");
    EXPECT_EQ(image.size(), QSize(512, 512));
    // Another tile draws other digits.
    const HttpResult other = api().send("GET", tilePath("14/8711/5853", token), {}, agent, false);
    EXPECT_NE(other.body, tile.body);

    // Zoom 3 has 2^3 = 8 columns, numbered 0 to 7, so column 8 is the first one outside. The last
    // path has one number too many. A wrong token and a missing one are both answered with 401.
    const struct {
        std::string path;
        int status;
    } refused[] = {
        {tilePath("14/8710/5853", "pk.wrong"), 401},
        {"/styles/v1/mapbox/streets-v12/tiles/256/14/8710/5853@2x", 401},
        {tilePath("3/8/1", token), 404}, // outside the world at zoom 3
        {tilePath("3/1/1/1", token), 404},
    };
    for (const auto &c : refused) {
        EXPECT_EQ(api().send("GET", c.path, {}, agent, false).status, c.status) << c.path;
    }

    const QJsonObject stats = api().send("GET", "/__control/tiles", {}, {}, false).object();
    // One answered request and the two refused with 401: requests without a valid token count as
    // well.
    EXPECT_EQ(stats.value("requests").toObject().value("14/8710/5853").toInt(), 3);
    EXPECT_EQ(stats.value("requests").toObject().value("14/8711/5853").toInt(), 1);
    EXPECT_EQ(stats.value("userAgents").toArray(), QJsonArray{"VantoroMap (com.vantoro.test)"});
    // The request log hides the token.
    for (const QJsonValue &entry : api().requestLog()) {
        EXPECT_FALSE(entry.toObject().value("query").toString().contains(QString::fromStdString(token)));
    }

    // Clears the tile counters, so one test's requests do not show up in the next.
    api().reset();
    EXPECT_TRUE(
        api().send("GET", "/__control/tiles", {}, {}, false).object().value("requests").toObject().isEmpty());
}

TEST_F(TileTest, InjectsAStatusADelayAndHtmlWith200)
{
    const std::string token = api().env().mapTileToken;
    // Without the query, because a fault is matched on the path alone; the requests below carry
    // the token.
    const std::string path = "/styles/v1/mapbox/streets-v12/tiles/256/15/17421/11707@2x";
    api().injectFault(QJsonObject{{"path", QString::fromStdString(path)}, {"status", 503}});
    EXPECT_EQ(api().send("GET", tilePath("15/17421/11707", token), {}, {}, false).status, 503);

    // Same path as before: the answer must show this fault and no longer the 503.
    api().injectFault(QJsonObject{{"path", QString::fromStdString(path)},
                                  {"status", 200},
                                  {"html", "<html><body>Wi-Fi login</body></html>"}});
    const HttpResult portal = api().send("GET", tilePath("15/17421/11707", token), {}, {}, false);
    EXPECT_EQ(portal.status, 200);
    EXPECT_EQ(portal.body, "<html><body>Wi-Fi login</body></html>");
    // rfind() with position 0 tests for a prefix, so a charset after the type is allowed.
    EXPECT_EQ(portal.headers.find("Content-Type")->second.rfind("text/html", 0), 0u);

    // Without a status the fault only delays, and the normal answer with 200 follows.
    api().injectFault(QJsonObject{{"path", QString::fromStdString(path)}, {"delayMs", 400}});
    // Taken before the request, from a clock that is never set back. Only a lower bound is
    // checked, so a slow machine does not fail the test.
    const auto started = std::chrono::steady_clock::now();
    const HttpResult slow = api().send("GET", tilePath("15/17421/11707", token), {}, {}, false);
    EXPECT_EQ(slow.status, 200);
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(400));
}

} // namespace
