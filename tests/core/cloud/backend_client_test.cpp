// BackendClient against a scripted in-test server: how each call is written
// on the wire, and how each kind of answer (or its absence) is classified.
#include "core/cloud/backend_client.h"

#include "classified_outcome.h"
#include "support/await_task.h"
#include "support/fake_credential_store.h"
#include "support/test_http_server.h"

#include <QJsonDocument>
#include <atomic>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The fixture registers its routes, starts a local HTTP server and points a client with a 500 ms
// timeout at it, afresh for each test. Three of the tests are tables: a case holds a callable that
// starts one call, a local ignore coroutine reduces its result type to a plain Task<void>, and
// awaitTask drives it to its end. What was sent is read from the server's record of requests, and
// what failed is read from the exception that leaves the task. The slow route and the teardown
// share the stopping flag.
const QString kKey = QStringLiteral("test-publishable-key");

class BackendClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Echo routes: answer what a well-behaved backend answers, so the
        // test can look at the request alone.
        server.on("GET", "/rest/v1/rows", [](const httplib::Request &req, httplib::Response &res) {
            // PostgREST answers one bare object instead of an array when this media type is
            // accepted. So single() gets {"id":1}, while get() gets an array of two rows from the
            // same path.
            const bool single = req.get_header_value("Accept") == "application/vnd.pgrst.object+json";
            res.set_content(single ? R"({"id":1})" : R"([{"id":1},{"id":2}])", "application/json");
        });
        // Copies how PostgREST answers a write. Asked for the representation, it sends the rows
        // with 201 for a POST and 200 otherwise. The header is searched rather than compared
        // because it can hold several preferences, as in
        // "resolution=merge-duplicates,return=representation".
        auto writeEcho = [](const httplib::Request &req, httplib::Response &res) {
            if (req.get_header_value("Prefer").find("return=representation") != std::string::npos) {
                res.status = req.method == "POST" ? 201 : 200;
                res.set_content(R"([{"id":1}])", "application/json");
            } else {
                // There is no body on this branch, so the client has nothing to parse and must
                // still succeed; ReturnsWhatTheServerAnswered expects an empty array for such an
                // insert.
                res.status = req.method == "POST" ? 201 : 204;
            }
        };
        server.on("POST", "/rest/v1/rows", writeEcho);
        server.on("PATCH", "/rest/v1/rows", writeEcho);
        server.on("DELETE", "/rest/v1/rows", writeEcho);
        server.on("POST", "/rest/v1/rpc/answer", [](const httplib::Request &, httplib::Response &res) {
            // A bare number is valid JSON but neither an object nor an array, so this fails a
            // client that parses only those two.
            res.set_content("42", "application/json");
        });
        server.on("POST", "/functions/v1/echo", [](const httplib::Request &req, httplib::Response &res) {
            res.set_content(req.body, "application/json");
        });

        // Routes of the outcome table.
        server.on("GET", "/rest/v1/unknown_column", [](const httplib::Request &, httplib::Response &res) {
            res.status = 400;
            res.set_content(R"({"code":"PGRST204","message":"Could not find the 'x' column","details":null,)"
                            R"("hint":"Reload the schema cache"})",
                            "application/json");
        });
        server.on("POST", "/rest/v1/other_company", [](const httplib::Request &, httplib::Response &res) {
            res.status = 403;
            // The null hint matters: RefusalCarriesTheBackendsFields expects it to arrive as an
            // empty string.
            res.set_content(R"({"code":"42501","message":"new row violates row-level security policy",)"
                            R"("details":"company mismatch","hint":null})",
                            "application/json");
        });
        server.on("GET", "/rest/v1/gateway", [](const httplib::Request &, httplib::Response &res) {
            res.status = 503;
            // HTML in an error answer holds no backend code, so the outcome keeps status 503 with
            // an empty code, and the whole body becomes the message.
            res.set_content("<html>Service Unavailable</html>", "text/html");
        });
        server.on("GET", "/rest/v1/slow", [this](const httplib::Request &, httplib::Response &res) {
            // Holds the answer back for up to 200 x 10 ms = 2 s, four times the client's 500 ms
            // limit. The flag is looked at every 10 ms so that the end of a test need not wait for
            // the full two seconds.
            for (int i = 0; i < 200 && !stopping; ++i) {
                std::this_thread::sleep_for(10ms);
            }
            res.set_content("[]", "application/json");
        });
        server.on("GET", "/rest/v1/garbled", [](const httplib::Request &, httplib::Response &res) {
            // The status stays at its default of success, so only the parsing can fail here. That
            // separates a malformed answer from a refusal such as the gateway route's.
            res.set_content("<html>captive portal</html>", "text/html");
        });
        server.on("GET", "/rest/v1/cut_short", [](const httplib::Request &, httplib::Response &res) {
            // Promises 1,000 bytes, sends 10 and closes the connection.
            res.set_content_provider(1000, "application/json",
                                     [](size_t offset, size_t, httplib::DataSink &sink) {
                                         // The first call comes with offset 0 and writes the start
                                         // of an array. The next one comes with offset 9, and
                                         // returning false makes httplib give up the transfer with
                                         // most of the promised length unsent.
                                         if (offset > 0) {
                                             return false;
                                         }
                                         sink.write("[{\"id\":1}", 9);
                                         return true;
                                     });
        });
        server.on("POST", "/functions/v1/files", [](const httplib::Request &, httplib::Response &res) {
            res.status = 403;
            res.set_content(R"({"error":"forbidden"})", "application/json");
        });
        server.on("POST", "/functions/v1/crashing", [](const httplib::Request &, httplib::Response &res) {
            res.status = 500;
            // Plain text instead of an object with an "error" key: the error code stays empty and
            // the text itself ends up in the details.
            res.set_content("internal error", "text/plain");
        });
        // The routes are all in place before the server starts, and the client comes last because
        // it is built from the server's address.
        server.start();
        client = std::make_unique<BackendClient>(server.url(), kKey, store);
        client->setRequestTimeout(500ms);
    }
    // Runs before the members are destroyed, so a slow handler still waiting sees the flag while
    // the server is being shut down.
    void TearDown() override { stopping = true; }

    FakeCredentialStore store;
    // Atomic because a handler reads it while the test thread sets it.
    std::atomic<bool> stopping = false;
    TestHttpServer server; // declared after the flag its handlers read
    // Declared last and so destroyed first, while the server and the credential store it was built
    // with still exist.
    std::unique_ptr<BackendClient> client;
};

TEST_F(BackendClientTest, WritesEachCallInTheRestSyntax)
{
    struct Case {
        const char *name;
        std::function<QCoro::Task<void>(BackendClient &)> call;
        QString method, path;
        QList<QPair<QString, QString>> parameters;
        QByteArray accept, prefer, body;
    };
    // Takes the task by value, so that it lives in this coroutine's frame until it is done. An
    // exception of the inner task leaves through the co_await and reaches whoever awaits the outer
    // one.
    const auto ignore = [](auto task) -> QCoro::Task<void> { co_await task; };
    const QList<Case> cases = {
        {"paged company select",
         [&](BackendClient &c) {
             // The parameters are compared as an ordered list: filters first, then select, order,
             // limit and offset. "select=*" is sent although select() was not called, and a
             // descending key without a nulls order gets nullslast.
             return ignore(c.from("rows")
                               .eq("company_code", "ACME")
                               .order("id", SortOrder::Descending)
                               .limit(1000)
                               .offset(2000)
                               .get());
         },
         "GET",
         "/rest/v1/rows",
         {{"company_code", "eq.ACME"},
          {"select", "*"},
          {"order", "id.desc.nullslast"},
          {"limit", "1000"},
          {"offset", "2000"}},
         "application/json",
         "",
         ""},
        {"values reach the server as themselves",
         [&](BackendClient &c) {
             // The expected value is the one the server has decoded. Sent raw, "+" would turn into
             // a blank and "&" would start a new parameter, so this passes only if both are
             // percent-encoded.
             return ignore(c.from("rows").eq("email", "a+b&c=d@x.it").neq("n", 7).get());
         },
         "GET",
         "/rest/v1/rows",
         {{"email", "eq.a+b&c=d@x.it"}, {"n", "neq.7"}, {"select", "*"}},
         "application/json",
         "",
         ""},
        {"null tests use is",
         [&](BackendClient &c) {
             // In SQL a comparison with null is never true, so "eq.null" would not find the rows
             // meant here.
             return ignore(c.from("rows").eq("a", QJsonValue::Null).neq("b", QJsonValue::Null).get());
         },
         "GET",
         "/rest/v1/rows",
         {{"a", "is.null"}, {"b", "not.is.null"}, {"select", "*"}},
         "application/json",
         "",
         ""},
        {"in list with 64-bit ids and quoted texts",
         [&](BackendClient &c) {
             // The large id is 2^62. Doubles hold every whole number only up to 2^53, so ids have
             // to be written as integers, digit for digit. Texts are quoted where a comma or quote
             // would break the list, and "null" is quoted so that it stays a text.
             return ignore(c.from("rows")
                               .in("id", QJsonArray{qint64(4611686018427387904), -3})
                               .in("name", QJsonArray{"plain", "a,b", "say \"hi\"", "null"})
                               .get());
         },
         "GET",
         "/rest/v1/rows",
         {{"id", "in.(4611686018427387904,-3)"},
          {"name", R"(in.(plain,"a,b","say \"hi\"","null"))"},
          {"select", "*"}},
         "application/json",
         "",
         ""},
        {"or group and two sort keys",
         [&](BackendClient &c) {
             // Inside a group the dot separates column, operator and value, so "x.y" needs quotes
             // while "open" does not. The second order() call adds to the first, and both keys
             // share one parameter.
             return ignore(c.from("rows")
                               .or_({Filter::eq("status", "open"), Filter::neq("owner", "x.y"),
                                     Filter::in("id", QJsonArray{1, 2})})
                               .order("due", SortOrder::Ascending, NullsOrder::First)
                               .order("id", SortOrder::Descending)
                               .get());
         },
         "GET",
         "/rest/v1/rows",
         {{"or", R"((status.eq.open,owner.neq."x.y",id.in.(1,2)))"},
          {"select", "*"},
          {"order", "due.asc.nullsfirst,id.desc.nullslast"}},
         "application/json",
         "",
         ""},
        {"single row",
         [&](BackendClient &c) { return ignore(c.from("rows").select("id,name").eq("id", 1).single()); },
         "GET",
         "/rest/v1/rows",
         {{"id", "eq.1"}, {"select", "id,name"}},
         "application/vnd.pgrst.object+json",
         "",
         ""},
        {"insert",
         [&](BackendClient &c) {
             return ignore(c.from("rows").insert(QJsonObject{{"id", 5}}));
         },
         "POST",
         "/rest/v1/rows",
         {},
         "application/json",
         "return=minimal",
         R"({"id":5})"},
        {"upsert on a conflict column, answering rows",
         [&](BackendClient &c) {
             // Asking for rows changes two things: select joins the query, and
             // return=representation follows the resolution in the one Prefer header.
             return ignore(c.from("rows").upsert(QJsonObject{{"company_code", "ACME"}}, "company_code",
                                                 Returning::Rows));
         },
         "POST",
         "/rest/v1/rows",
         {{"select", "*"}, {"on_conflict", "company_code"}},
         "application/json",
         "resolution=merge-duplicates,return=representation",
         R"({"company_code":"ACME"})"},
        {"upsert by primary key",
         [&](BackendClient &c) {
             // Without a conflict column no on_conflict is sent, which leaves the choice of the
             // primary key to the server. An array body stays an array even with a single row.
             return ignore(c.from("rows").upsert(QJsonArray{QJsonObject{{"id", 1}}}));
         },
         "POST",
         "/rest/v1/rows",
         {},
         "application/json",
         "resolution=merge-duplicates,return=minimal",
         R"([{"id":1}])"},
        {"update with filters",
         [&](BackendClient &c) {
             return ignore(
                 c.from("rows").eq("id", 9).eq("company_code", "ACME").update(QJsonObject{{"name", "n"}}));
         },
         "PATCH",
         "/rest/v1/rows",
         {{"id", "eq.9"}, {"company_code", "eq.ACME"}},
         "application/json",
         "return=minimal",
         R"({"name":"n"})"},
        {"delete with filters",
         [&](BackendClient &c) { return ignore(c.from("rows").eq("id", 9).remove()); },
         "DELETE",
         "/rest/v1/rows",
         {{"id", "eq.9"}},
         "application/json",
         "return=minimal",
         ""},
        {"procedure",
         [&](BackendClient &c) {
             return ignore(c.rpc("answer", QJsonObject{{"p_code", "ACME"}}));
         },
         "POST",
         "/rest/v1/rpc/answer",
         {},
         "application/json",
         "",
         R"({"p_code":"ACME"})"},
        {"function",
         [&](BackendClient &c) {
             // The empty accept text means that this header is not compared for functions.
             return ignore(c.invokeFunction("echo", QJsonObject{{"action", "commit"}}));
         },
         "POST",
         "/functions/v1/echo",
         {},
         "",
         "",
         R"({"action":"commit"})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The record grows with each request, so it is emptied to let the count below speak for
        // this case alone.
        server.clearRequests();
        awaitTask(c.call(*client));
        const auto requests = server.requests();
        // Guards first(), which must not be called on an empty list. As an ASSERT it ends the
        // whole test, so later cases are not tried.
        ASSERT_EQ(requests.size(), 1);
        const RecordedRequest &r = requests.first();
        EXPECT_EQ(r.method, c.method);
        EXPECT_EQ(r.path, c.path);
        EXPECT_EQ(r.parameters, c.parameters);
        if (!c.accept.isEmpty()) {
            EXPECT_EQ(r.header("Accept"), c.accept);
        }
        // Unlike Accept, an empty expectation is compared here too: a plain read, a procedure or a
        // function must not carry a preference.
        EXPECT_EQ(r.header("Prefer"), c.prefer);
        EXPECT_EQ(r.body, c.body);
        // Signed out: the publishable key stands in for the access token.
        EXPECT_EQ(r.header("apikey"), kKey.toUtf8());
        EXPECT_EQ(r.header("Authorization"), "Bearer " + kKey.toUtf8());
    }
}

TEST_F(BackendClientTest, ReturnsWhatTheServerAnswered)
{
    EXPECT_EQ(awaitTask(client->from("rows").get()),
              (QJsonArray{QJsonObject{{"id", 1}}, QJsonObject{{"id", 2}}}));
    EXPECT_EQ(awaitTask(client->from("rows").eq("id", 1).single()), (QJsonObject{{"id", 1}}));
    EXPECT_EQ(awaitTask(client->from("rows").insert(QJsonObject{{"id", 1}})), QJsonArray());
    EXPECT_EQ(awaitTask(client->from("rows").upsert(QJsonObject{{"id", 1}}, {}, Returning::Rows)),
              (QJsonArray{QJsonObject{{"id", 1}}}));
    EXPECT_EQ(awaitTask(client->rpc("answer")), QJsonValue(42));
    const FunctionResponse echoed = awaitTask(client->invokeFunction("echo", QJsonObject{{"a", 1}}));
    EXPECT_EQ(echoed.status, 200);
    EXPECT_EQ(echoed.data, QJsonValue(QJsonObject{{"a", 1}}));
}

TEST_F(BackendClientTest, ClassifiesEveryKindOfOutcome)
{
    const auto ignore = [](auto task) -> QCoro::Task<void> { co_await task; };
    // Needs a client of its own, since the fixture's client has a server that answers.
    BackendClient unreachable(TestHttpServer::refusingUrl(), kKey, store);
    struct Case {
        const char *name;
        std::function<QCoro::Task<void>()> call;
        ClassifiedOutcome outcome;
    };
    const QList<Case> cases = {
        {"success", [&] { return ignore(client->from("rows").get()); }, expected(Outcome::Success)},
        {"unknown column", [&] { return ignore(client->from("unknown_column").get()); },
         expected(Outcome::Refusal, 400, "PGRST204")},
        {"row-level refusal",
         [&] {
             return ignore(client->from("other_company").upsert(QJsonObject{{"id", 1}}));
         },
         expected(Outcome::Refusal, 403, "42501")},
        {"gateway failure", [&] { return ignore(client->from("gateway").get()); },
         expected(Outcome::Refusal, 503, "")},
        {"function error", [&] { return ignore(client->invokeFunction("files", QJsonObject{})); },
         expected(Outcome::FunctionError, 403, "forbidden")},
        {"function crash", [&] { return ignore(client->invokeFunction("crashing")); },
         expected(Outcome::FunctionError, 500, "")},
        {"connection refused", [&] { return ignore(unreachable.from("rows").get()); },
         expected(Outcome::NetworkFailure)},
        {"answer cut short", [&] { return ignore(client->from("cut_short").get()); },
         expected(Outcome::NetworkFailure)},
        {"time-out", [&] { return ignore(client->from("slow").get()); }, expected(Outcome::TimedOut)},
        {"answer that is no JSON", [&] { return ignore(client->from("garbled").get()); },
         expected(Outcome::Malformed)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(classify(c.call), c.outcome);
    }
}

TEST_F(BackendClientTest, RefusalCarriesTheBackendsFields)
{
    try {
        awaitTask(client->from("other_company").insert(QJsonObject{{"id", 1}}));
        // FAIL records the failure and returns from the test; it does not throw, so the handler
        // below is not entered by it.
        FAIL() << "expected a refusal";
    } catch (const ServerRefusalError &e) {
        EXPECT_EQ(e.message(), "new row violates row-level security policy");
        EXPECT_EQ(e.details(), "company mismatch");
        EXPECT_EQ(e.hint(), "");
        // Tells the two kinds of refusal apart: 403 blames the request, while the 503 below counts
        // as a server fault.
        EXPECT_FALSE(e.isServerFault());
    }
    try {
        awaitTask(client->from("gateway").get());
        FAIL() << "expected a refusal";
    } catch (const ServerRefusalError &e) {
        EXPECT_TRUE(e.isServerFault());
        EXPECT_EQ(e.message(), "<html>Service Unavailable</html>");
    }
    try {
        awaitTask(client->invokeFunction("crashing"));
        FAIL() << "expected a function error";
    } catch (const FunctionCallError &e) {
        EXPECT_EQ(e.details(), QJsonValue("internal error"));
        EXPECT_STREQ(e.what(), "FunctionCallError(500)");
    }
}

TEST_F(BackendClientTest, EveryFailureTravelsThroughTheTask)
{
    const auto ignore = [](auto task) -> QCoro::Task<void> { co_await task; };
    BackendClient unreachable(TestHttpServer::refusingUrl(), kKey, store);
    // The three ways a call may fail here: arguments rejected before sending, a call made in the
    // wrong state, and a request that got no answer.
    enum class Failure { InvalidArgument, LogicError, NoAnswer };
    struct Case {
        const char *name;
        std::function<QCoro::Task<void>()> call;
        Failure failure;
    };
    const QList<Case> cases = {
        {"table name with a query", [&] { return ignore(client->from("rows?select=secret").get()); },
         Failure::InvalidArgument},
        {"table name in a write",
         [&] {
             return ignore(client->from("a b").insert(QJsonObject{{"id", 1}}));
         },
         Failure::InvalidArgument},
        {"filter column with syntax", [&] { return ignore(client->from("rows").eq("a=eq.1&b", 1).get()); },
         Failure::InvalidArgument},
        {"inequality column", [&] { return ignore(client->from("rows").neq("a.b", 1).single()); },
         Failure::InvalidArgument},
        {"list column", [&] { return ignore(client->from("rows").in("(a)", QJsonArray{1}).remove()); },
         Failure::InvalidArgument},
        {"filter value that is no scalar",
         [&] {
             return ignore(client->from("rows").eq("id", QJsonObject{{"x", 1}}).get());
         },
         Failure::InvalidArgument},
        {"column of an or group",
         [&] {
             return ignore(client->from("rows").or_({Filter::eq("ok", 1), Filter::neq("bad,", 2)}).get());
         },
         Failure::InvalidArgument},
        {"list value of an or group",
         [&] {
             return ignore(
                 client->from("rows").or_({Filter::in("id", QJsonArray{QJsonValue(QJsonArray{1})})}).get());
         },
         Failure::InvalidArgument},
        {"sort key",
         [&] { return ignore(client->from("rows").order("id.desc,x", SortOrder::Ascending).get()); },
         Failure::InvalidArgument},
        {"selected column",
         [&] {
             // The column list is checked even for an update that asks for no rows back and so
             // would not send it.
             return ignore(client->from("rows").select("id,name;drop").update(QJsonObject{{"a", 1}}));
         },
         Failure::InvalidArgument},
        {"conflict column",
         [&] {
             return ignore(client->from("rows").upsert(QJsonObject{{"id", 1}}, "id&x=1"));
         },
         Failure::InvalidArgument},
        {"procedure name", [&] { return ignore(client->rpc("../admin")); }, Failure::InvalidArgument},
        {"function name", [&] { return ignore(client->invokeFunction("a/b")); }, Failure::InvalidArgument},
        {"refresh without a session", [&] { return ignore(client->refreshSession()); }, Failure::LogicError},
        {"unreachable backend", [&] { return ignore(unreachable.from("rows").get()); }, Failure::NoAnswer},
        {"unreachable sign-in", [&] { return ignore(unreachable.signInWithPassword("a@b.it", "x")); },
         Failure::NoAnswer},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<QCoro::Task<void>> task;
        // The client call is evaluated as the argument of ignore, outside any coroutine of the
        // test. An exception thrown there would escape c.call() at once and be caught here instead
        // of by the handlers below.
        EXPECT_NO_THROW(task.emplace(c.call()));
        ASSERT_TRUE(task);
        std::optional<Failure> failure;
        try {
            awaitTask(std::move(*task));
        } catch (const std::invalid_argument &) {
            // Must come before the next handler, because std::invalid_argument derives from
            // std::logic_error and would be reported as that.
            failure = Failure::InvalidArgument;
        } catch (const std::logic_error &) {
            failure = Failure::LogicError;
        } catch (const NoAnswerError &) {
            failure = Failure::NoAnswer;
        }
        EXPECT_EQ(failure, c.failure);
    }
    // Nothing invalid was sent.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(BackendClientTest, ClientDestroyedMidRequestEndsItsTasks)
{
    const auto ignore = [](auto task) -> QCoro::Task<void> { co_await task; };
    auto doomed = std::make_unique<BackendClient>(server.url(), kKey, store);
    std::vector<QCoro::Task<void>> tasks;
    tasks.push_back(ignore(doomed->from("slow").get()));
    tasks.push_back(ignore(doomed->rpc("answer")));
    tasks.push_back(ignore(doomed->invokeFunction("echo")));
    // QCoro tasks start running when they are created, so three requests are under way when their
    // client goes. Two of them would have succeeded with a living client.
    doomed.reset();
    for (QCoro::Task<void> &task : tasks) {
        // The task is moved out of the vector, which works once; classify calls its function a
        // single time. A task that was never resumed would hang here.
        EXPECT_EQ(classify([&] { return std::move(task); }), expected(Outcome::NetworkFailure));
    }
}

} // namespace
