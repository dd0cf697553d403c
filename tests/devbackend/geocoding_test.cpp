// The reverse-geocoding path: by default a place centred on the asked
// position, the answer, status and delay a test sets through the control
// endpoint, the token check, and the positions it was asked for.
#include "devbackend/devbackend_fixture.h"

#include <chrono>

using namespace devbackend_testing;

namespace {

using GeocodingTest = DevBackendTest;

// The position goes into the path as "longitude,latitude", so "12.5,41.9" is later recorded with
// latitude 41.9. Neither argument is escaped here: callers pass text that already fits a URL.
std::string placePath(const std::string &position, const std::string &token)
{
    return "/geocoding/v5/mapbox.places/" + position + ".json?types=place&access_token=" + token;
}

TEST_F(GeocodingTest, AnswersThePlaceATestSets)
{
    const std::string token = api().env().mapTileToken;
    const auto ask = [&](const std::string &position) {
        return api().send("GET", placePath(position, token), {}, {}, false);
    };
    const auto setAnswer = [&](const QJsonObject &answer) {
        return api().send("POST", "/__control/geocoding", compactJson(answer),
                          {{"Content-Type", "application/json"}}, false);
    };

    // By default: one place whose centre is the position, no box.
    const HttpResult first = ask("9.19,45.4642");
    // Fatal on failure, because the lines below take the body of this answer apart.
    ASSERT_EQ(first.status, 200);
    const QJsonObject feature = first.json().toObject().value("features").toArray().first().toObject();
    EXPECT_EQ(feature.value("center").toArray(), (QJsonArray{9.19, 45.4642}));
    EXPECT_FALSE(feature.contains("bbox"));

    const QJsonObject box{
        {"features", QJsonArray{QJsonObject{{"bbox", QJsonArray{12.2, 41.6, 12.8, 42.2}}}}}};
    EXPECT_EQ(setAnswer({{"answer", box}}).status, 204);
    const HttpResult boxed = ask("12.5,41.9");
    EXPECT_EQ(boxed.status, 200);
    EXPECT_EQ(boxed.json().toObject(), box);

    EXPECT_EQ(setAnswer({{"status", 503}, {"delayMs", 300}}).status, 204);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(ask("12.5,41.9").status, 503);
    // Only a lower bound is checked, so a loaded machine cannot fail the test. The clock starts
    // after the control call, so the time measured is that of the delayed request alone.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(300));

    // A wrong token with a good position, then a good token with a longitude that is no number and
    // with a position of one part.
    const struct {
        std::string path;
        int status;
    } refused[] = {
        {placePath("9.19,45.4642", "pk.wrong"), 401},
        {placePath("nine,45.4642", token), 404},
        {placePath("9.19", token), 404},
    };
    for (const auto &c : refused) {
        EXPECT_EQ(api().send("GET", c.path, {}, {}, false).status, c.status) << c.path;
    }
    // A negative delay and a status that is not a whole number are refused by the control endpoint
    // itself.
    EXPECT_EQ(setAnswer({{"delayMs", -1}}).status, 400);
    EXPECT_EQ(setAnswer({{"status", 200.5}}).status, 400);

    const QJsonArray asked =
        api().send("GET", "/__control/geocoding", {}, {}, false).json()["requests"].toArray();
    // Three of the six requests count: the default, the boxed and the 503 one. The refused ones
    // are not recorded. Index 1 is the boxed request.
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[1].toObject().value("latitude").toDouble(), 41.9);
    EXPECT_EQ(asked[1].toObject().value("types").toString(), "place");

    // The list is read before asking again, since that request would add an entry.
    api().reset();
    EXPECT_TRUE(
        api().send("GET", "/__control/geocoding", {}, {}, false).json()["requests"].toArray().isEmpty());
    EXPECT_EQ(ask("9.19,45.4642").json().toObject().value("features").toArray().size(), 1);
}

} // namespace
