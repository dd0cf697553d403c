// The test-only control endpoint: injected failures, delays and dropped
// connections hit exactly the requests asked for and show in the request
// log; reset empties the stand-in.
#include "devbackend/devbackend_fixture.h"

#include <chrono>

using namespace devbackend_testing;

namespace {

using ControlTest = DevBackendTest;

// The rule fails the first two GETs on clients with 503 and lets the third through. The
// technicians call in between must neither be hit nor use up one of the two, so the statuses run
// 503, 200, 503, 200, and the request log has to tell the same story in the same order.
TEST_F(ControlTest, InjectedStatusFailsTheChosenRequestsAndTheLogShowsIt)
{
    api().injectFault(
        QJsonObject{{"path", "/rest/v1/clients"}, {"method", "GET"}, {"count", 2}, {"status", 503}});
    // The operator's sign-in during SetUp made requests of its own. Emptying the log here is what
    // makes the exact count of 4 below hold; the control calls themselves must not appear in it.
    ASSERT_EQ(operatorApi().send("DELETE", "/__control/requests", {}, {}, false).status, 204);

    // The rule names the bare path, so this call also shows that a query string does not keep a
    // rule from matching. The log stores the query apart from the path.
    const HttpResult first = operatorApi().get("/rest/v1/clients?select=id");
    const HttpResult technicians = operatorApi().get("/rest/v1/technicians"); // another path: untouched
    const HttpResult second = operatorApi().get("/rest/v1/clients");
    const HttpResult third = operatorApi().get("/rest/v1/clients");
    EXPECT_EQ(first.status, 503);
    EXPECT_EQ(technicians.status, 200);
    EXPECT_EQ(second.status, 503);
    EXPECT_EQ(third.status, 200);

    const QJsonArray log = api().requestLog();
    ASSERT_EQ(log.size(), 4);
    const struct {
        const char *path;
        int status;
        QJsonValue fault;
    } expected[] = {
        {"/rest/v1/clients", 503, "status"},
        {"/rest/v1/technicians", 200, QJsonValue::Null},
        {"/rest/v1/clients", 503, "status"},
        {"/rest/v1/clients", 200, QJsonValue::Null},
    };
    // The size assertion above keeps expected[i] within its four rows.
    for (qsizetype i = 0; i < log.size(); ++i) {
        const QJsonObject entry = log.at(i).toObject();
        EXPECT_EQ(entry.value("method").toString(), "GET");
        EXPECT_EQ(entry.value("path").toString(), expected[i].path) << i;
        EXPECT_EQ(entry.value("status").toInt(), expected[i].status) << i;
        // An entry without a fault must hold an explicit null: a missing key reads as undefined,
        // which does not compare equal to QJsonValue::Null.
        EXPECT_EQ(entry.value("fault"), expected[i].fault) << i;
    }
    EXPECT_EQ(log.at(0).toObject().value("query").toString(), "select=id");
}

TEST_F(ControlTest, InjectedStatusAnswersWithTheGivenBody)
{
    // An object, an array and a bare string cover the JSON shapes a body can take;
    // HttpResult::json() can read the bare string as well.
    for (const QJsonValue &body :
         {QJsonValue(QJsonObject{{"error", "busy"}}), QJsonValue(QJsonArray{1, 2}), QJsonValue("plain")}) {
        // No count is given and each pass makes one matching request, so every pass must see its
        // own body and not the one from the pass before.
        api().injectFault(QJsonObject{{"path", "/rest/v1/clients"}, {"status", 502}, {"body", body}});
        const HttpResult answer = operatorApi().get("/rest/v1/clients");
        EXPECT_EQ(answer.status, 502);
        EXPECT_EQ(answer.json(), body) << answer.body;
    }
}

TEST_F(ControlTest, DelaysAndDroppedConnections)
{
    api().injectFault(QJsonObject{{"path", "/functions/v1/*"}, {"delayMs", 400}});
    // Taken after the rule is in place, so the time spent injecting it does not count towards the
    // 400 ms.
    const auto started = std::chrono::steady_clock::now();
    // No such account exists after the reset, so the ordinary answer is a 401. Getting it shows
    // that the delayed request was still processed.
    const HttpResult delayed = api().provision("nobody@x.example", "x", "A");
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(400));
    EXPECT_EQ(delayed.status, 401); // answered normally after the wait

    api().injectFault(QJsonObject{{"path", "/rest/v1/rpc/current_session_is_valid"}, {"drop", true}});
    const HttpResult dropped = operatorApi().post("/rest/v1/rpc/current_session_is_valid", QJsonObject{});
    EXPECT_FALSE(dropped.delivered);
    // The same call succeeds at once, so a drop rule without a count is spent after one request.
    EXPECT_EQ(operatorApi().post("/rest/v1/rpc/current_session_is_valid", QJsonObject{}).json(),
              QJsonValue(true));

    const QJsonArray log = api().requestLog();
    ASSERT_GE(log.size(), 3);
    // The last entry is the successful repeat, so the dropped call is the one before it. Its
    // status is 0 because no answer was sent.
    const QJsonObject dropEntry = log.at(log.size() - 2).toObject();
    EXPECT_EQ(dropEntry.value("fault").toString(), "drop");
    EXPECT_EQ(dropEntry.value("status").toInt(), 0);
    bool sawDelay = false;
    // The log was not emptied in this test and also holds the operator's own provision-user call
    // from SetUp, so path and fault must match in the same entry.
    for (const QJsonValue &entry : log) {
        sawDelay |= entry.toObject().value("fault").toString() == "delay" &&
                    entry.toObject().value("path").toString() == "/functions/v1/provision-user";
    }
    EXPECT_TRUE(sawDelay);
}

TEST_F(ControlTest, NumbersThatAreNotWholeOrDoNotFitAreRefused)
{
    // Sends the body as raw text, so the numbers arrive digit for digit as written. injectFault()
    // and advanceClock() cannot be used because they assert success.
    const auto control = [&](const char *path, const QByteArray &body) {
        return operatorApi().send("POST", path, body.toStdString(), {{"Content-Type", "application/json"}},
                                  false);
    };
    // Several values would turn harmless if cut to 32 bits: 4294967297 becomes 1 and -4294967296
    // becomes 0. The advance of 9223372036854775807 does fit 64 bits, but adding it to a positive
    // current time would overflow.
    const struct {
        const char *path;
        QByteArray body;
    } cases[] = {
        {"/__control/faults", R"({"path":"/rest/v1/clients","status":4294967799})"}, // 503 once narrowed
        {"/__control/faults", R"({"path":"/rest/v1/clients","status":503,"count":4294967297})"},
        {"/__control/faults", R"({"path":"/rest/v1/clients","status":503,"count":1.5})"},
        {"/__control/faults", R"({"path":"/rest/v1/clients","delayMs":1e300})"},
        {"/__control/faults", R"({"path":"/rest/v1/clients","delayMs":-4294967296})"},
        {"/__control/clock", R"({"advanceSeconds":1e300})"},
        {"/__control/clock", R"({"advanceSeconds":9223372036854775807})"},
        {"/__control/clock", R"({"advanceSeconds":0.5})"},
        {"/__control/clock", R"({"advanceSeconds":"3600"})"},
    };
    // Advancing by 0 reads the clock without moving it.
    const qint64 before =
        control("/__control/clock", R"({"advanceSeconds":0})").object().value("now").toInteger();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        EXPECT_EQ(control(c.path, c.body).status, 400);
    }
    // Nothing was injected and the clock did not move.
    EXPECT_EQ(operatorApi().get("/rest/v1/clients").status, 200);
    const qint64 after =
        control("/__control/clock", R"({"advanceSeconds":0})").object().value("now").toInteger();
    // The small allowance covers real time passing while the cases run.
    EXPECT_LE(after - before, 5);
}

TEST_F(ControlTest, ResetRemovesAllDataAndAccounts)
{
    seed("clients", QJsonArray{QJsonObject{{"id", 1}, {"company_code", "A"}, {"name", "x"}}});
    // A second client does the reset because reset() also forgets the token of the client it is
    // called on. operatorApi() thus keeps sending its old token, and the 401 shows that the server
    // dropped the session.
    DevBackendClient other(api().env());
    other.reset();
    EXPECT_EQ(operatorApi().get("/rest/v1/clients").status, 401); // its session is gone
    // The operator can sign in again after a reset, and the new session is needed to see that the
    // seeded row is gone.
    ASSERT_FALSE(operatorApi().signInOperator().empty());
    EXPECT_EQ(operatorApi().get("/rest/v1/clients").array().size(), 0);
}

} // namespace
