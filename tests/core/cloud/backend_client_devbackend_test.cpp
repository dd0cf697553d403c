// BackendClient against the running backend stand-in (ctest fixture
// "devbackend"): the table of calls and their classified outcomes, the
// session from sign-in through refresh and sign-out to a restart, and a
// 20 MB file through the file function's signed URLs.
#include "core/cloud/backend_client.h"
#include "core/cloud/backend_client_setup.h"
#include "core/cloud/supabase_client_provider.h"

#include "classified_outcome.h"
#include "devbackend/devbackend_fixture.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/fake_credential_store.h"
#include "support/scoped_env.h"
#include "support/test_http_server.h"
#include "transfer_support.h"

#include <QTemporaryDir>

using namespace std::chrono_literals;
using namespace devbackend_testing;
using namespace transfer_support;

namespace {

// Drives a BackendClient over real HTTP against the local backend and checks both what the client
// reports and what the backend saw. The fixture seeds two companies and a client with a short
// time-out; each test then signs a technician of the first company in, and the second company
// serves as the one whose data must stay out of reach. One test runs a table of prepared calls
// through a classifier. Another carries one session through expiry, refresh, restart and sign-out,
// so its steps build on each other. The last sends a large file up and down by signed URLs while
// watching heap growth.
const QString kCompany = QStringLiteral("ACME");

class BackendClientDevBackendTest : public DevBackendTest {
protected:
    void prepare() override
    {
        seedCompany("ACME", 1000);
        seedCompany("BORO", 2000);
        client = newClient();
    }

    // The 2 s limit has to stay below the 3000 ms delay injected by the time-out case; with a
    // limit above that, the delayed reply would arrive and the call would succeed.
    std::unique_ptr<BackendClient> newClient()
    {
        auto made =
            std::make_unique<BackendClient>(QUrl(QString::fromStdString(api().env().url)),
                                            QString::fromStdString(api().env().publishableKey), store);
        made->setRequestTimeout(2s);
        return made;
    }

    // What the program's sign-in does: provision the account, then sign in
    // with the e-mail the backend answers.
    static QCoro::Task<AuthSession> signInTechnician(BackendClient &backend, QString password)
    {
        // Built outside the co_await: GCC 12 rejects braced JSON objects in
        // coroutine argument lists.
        QJsonObject body;
        body.insert("email", QString::fromStdString(technicianEmail("ACME")));
        body.insert("password", password);
        body.insert("companyCode", kCompany);
        const FunctionResponse provisioned = co_await backend.invokeFunction("provision-user", body);
        co_return co_await backend.signInWithPassword(
            provisioned.data.toObject().value("authEmail").toString(), password);
    }
    static QString technicianPassword() { return QStringLiteral("technician-pass-ACME"); }

    // Works signed in or signed out: without a session the call still succeeds but yields an empty
    // array, so the tests use the row count to tell whether the session is accepted.
    static QCoro::Task<QJsonArray> ownClients(BackendClient &backend)
    {
        co_return co_await backend.from("clients")
            .eq("company_code", kCompany)
            .order("id", SortOrder::Descending)
            .limit(1000)
            .offset(0)
            .get();
    }

    // The requests the stand-in logged for a path since the last call.
    QStringList logged(const QString &path)
    {
        QStringList lines;
        for (const QJsonValue &entry : api().requestLog()) {
            const QJsonObject request = entry.toObject();
            if (request.value("path").toString() == path) {
                // The first arg call fills %1 and %2 with the two strings together; the integer
                // status needs a call of its own for %3. A refresh comes out as "POST
                // grant_type=refresh_token 200".
                lines << QStringLiteral("%1 %2 %3")
                             .arg(request.value("method").toString(), request.value("query").toString())
                             .arg(request.value("status").toInt());
            }
        }
        return lines;
    }

    // Not handed to the client explicitly. It is separate from the backend's own clock, so a test
    // that lets time pass has to move both.
    FakeClock clock;
    FakeCredentialStore store;
    // Declared after the store it is constructed with, so it is destroyed first.
    std::unique_ptr<BackendClient> client;
};

TEST_F(BackendClientDevBackendTest, ClassifiesTheOutcomeOfEachCall)
{
    // The cases below share this session; the cross-company refusals depend on being signed in as
    // ACME.
    awaitTask(signInTechnician(*client, technicianPassword()));
    BackendClient unreachable(TestHttpServer::refusingUrl(), "key", store);
    // Gives calls with different result types the one signature the table needs. The task is taken
    // by value, so it lives in the coroutine's frame while awaited, and an exception from it
    // passes through to the classifier.
    const auto ignore = [](auto task) -> QCoro::Task<void> { co_await task; };
    const auto fault = [&](QJsonObject rule) { api().injectFault(rule); };

    struct Case {
        const char *name;
        // May be empty, written as {} in the table; the loop tests it before calling.
        std::function<void()> arrange;
        // A function rather than a started task, so that no request goes out before arrange has
        // installed its fault.
        std::function<QCoro::Task<void>()> call;
        ClassifiedOutcome outcome;
    };
    const QList<Case> cases = {
        {"select of the own company",
         {},
         [&] { return ignore(ownClients(*client)); },
         expected(Outcome::Success)},
        {"procedure",
         {},
         [&] { return ignore(client->rpc("current_session_is_valid")); },
         expected(Outcome::Success)},
        {"upsert into another company",
         {},
         [&] {
             // The row names BORO while the session belongs to ACME, so the database's permission
             // check refuses it with 42501, PostgreSQL's code for insufficient privilege.
             return ignore(client->from("clients").upsert(
                 QJsonObject{{"id", 2002}, {"company_code", "BORO"}, {"name", "taken over"}}));
         },
         expected(Outcome::Refusal, 403, "42501")},
        {"unknown table",
         {},
         [&] { return ignore(client->from("no_such_table").get()); },
         expected(Outcome::Refusal, 404, "PGRST205")},
        {"filter on an unknown column",
         {},
         [&] { return ignore(client->from("clients").eq("no_such_column", 1).get()); },
         expected(Outcome::Refusal, 400, "42703")},
        {"write of an unknown column",
         {},
         [&] {
             // An unknown column gives status 400 here as in the filter case above, but with a
             // PGRST code instead of a PostgreSQL one; comparing the code keeps the two apart.
             return ignore(client->from("clients").upsert(
                 QJsonObject{{"id", 1002}, {"company_code", "ACME"}, {"name", "x"}, {"no_such_column", 1}}));
         },
         expected(Outcome::Refusal, 400, "PGRST204")},
        {"unknown procedure",
         {},
         [&] { return ignore(client->rpc("no_such_procedure")); },
         expected(Outcome::Refusal, 404, "PGRST202")},
        {"server failure",
         [&] {
             // The rule matches the path that ownClients reads, and the expected code
             // injected_fault confirms that the failure came from the rule.
             fault({{"path", "/rest/v1/clients"}, {"status", 503}});
         },
         [&] { return ignore(ownClients(*client)); }, expected(Outcome::Refusal, 503, "injected_fault")},
        {"function refusal",
         {},
         [&] {
             return ignore(
                 client->invokeFunction("provision-user", QJsonObject{{"email", "tech@acme.example"},
                                                                      {"password", "wrong"},
                                                                      {"companyCode", kCompany}}));
         },
         expected(Outcome::FunctionError, 401, "invalid_credentials")},
        {"file function refusal",
         {},
         [&] {
             // The object path starts with the other company's code, which is why an ACME session
             // gets 403.
             return ignore(
                 client->invokeFunction("vantoro-files", QJsonObject{{"action", "download-url"},
                                                                     {"bucket", "signatures"},
                                                                     {"path", "BORO/signatures/a.png"}}));
         },
         expected(Outcome::FunctionError, 403, "forbidden")},
        {"connection refused",
         {},
         [&] { return ignore(unreachable.from("clients").get()); },
         expected(Outcome::NetworkFailure)},
        {"connection dropped",
         // Twice, in case the network layer resends the request once by
         // itself; on a table of its own, so a late resend cannot meet the
         // next case's fault.
         [&] {
             fault({{"path", "/rest/v1/technicians"}, {"drop", true}, {"count", 2}});
         },
         [&] { return ignore(client->from("technicians").get()); }, expected(Outcome::NetworkFailure)},
        {"time-out",
         [&] {
             fault({{"path", "/rest/v1/clients"}, {"delayMs", 3000}});
         },
         [&] { return ignore(ownClients(*client)); }, expected(Outcome::TimedOut)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.arrange) {
            c.arrange();
        }
        // EXPECT rather than ASSERT, so one wrong outcome does not keep the remaining cases from
        // running.
        EXPECT_EQ(classify(c.call), c.outcome);
    }
}

TEST_F(BackendClientDevBackendTest, SessionFromSignInToRestart)
{
    // Signed out, the company's rows are hidden.
    EXPECT_EQ(awaitTask(ownClients(*client)), QJsonArray());

    const AuthSession first = awaitTask(signInTechnician(*client, technicianPassword()));
    const QJsonArray rows = awaitTask(ownClients(*client));
    // Must stop the test on failure, because the next line takes the first row.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().toObject().value("name").toString(), "Cliente ACME");
    EXPECT_EQ(awaitTask(client->rpc("current_session_is_valid")), QJsonValue(true));
    EXPECT_EQ(awaitTask(client->fetchUser()).value("id").toString(), first.userId);

    // An hour later the access token has run out on both sides: the server
    // refuses it, and the client refreshes before its next call.
    api().advanceClock(3700);
    // 3700 s is 100 s past the hour. If only the backend's clock moved, the client would still
    // think its token good; if only this one moved, the direct request below would not get its
    // 401.
    clock.advanceSecs(3700);
    // Sends the old token directly, bypassing the client, so that no refresh can hide the refusal.
    api().setAccessToken(first.accessToken.toStdString());
    EXPECT_EQ(api().get("/rest/v1/clients?select=id").status, 401);
    // Empties the request log so that the check on the token path sees the refresh alone, without
    // the earlier sign-in.
    api().send("DELETE", "/__control/requests", {}, {}, false);
    EXPECT_EQ(awaitTask(ownClients(*client)).size(), 1);
    EXPECT_EQ(logged("/auth/v1/token"), QStringList{"POST grant_type=refresh_token 200"});
    // A copy, since the client it comes from is destroyed before the comparison after the restart.
    const AuthSession refreshed = *client->currentSession();
    EXPECT_NE(refreshed.accessToken, first.accessToken);

    // A restart: a new client object from the start-up preparation finds the
    // session in the credential store and goes on with it.
    client.reset();
    // prepareBackendClient receives only the container, so the store has to reach it through the
    // global instance and the address and key through the environment, all set before the call.
    CredentialStore::setInstance(&store);
    ScopedEnv env;
    env.set("VANTORO_BACKEND_URL", QByteArray::fromStdString(api().env().url));
    env.set("VANTORO_BACKEND_PUBLISHABLE_KEY", QByteArray::fromStdString(api().env().publishableKey));
    ProviderContainer container;
    awaitTask(prepareBackendClient(container));
    std::shared_ptr<BackendClient> restarted = container.read(supabaseClientProvider).value();
    // Equality with the refreshed session, not the first one, shows that the refresh also updated
    // the credential store.
    EXPECT_EQ(restarted->currentSession(), refreshed);
    EXPECT_EQ(awaitTask(ownClients(*restarted)).size(), 1);

    awaitTask(restarted->signOut());
    EXPECT_FALSE(restarted->currentSession());
    EXPECT_FALSE(store.values.contains(BackendClient::kSessionStoreKey));
    EXPECT_EQ(awaitTask(ownClients(*restarted)), QJsonArray());
    // No time has passed on either clock since the refresh, so the 401 comes from the sign-out and
    // not from expiry.
    api().setAccessToken(refreshed.accessToken.toStdString());
    EXPECT_EQ(api().get("/rest/v1/clients?select=id").status, 401);
    // The store is a member of the fixture and dies with it, so the global pointer must not
    // outlast this test.
    CredentialStore::setInstance(nullptr);
}

TEST_F(BackendClientDevBackendTest, StreamsTwentyMegabytesThroughSignedUrls)
{
    awaitTask(signInTechnician(*client, technicianPassword()));
    QTemporaryDir dir;
    const QString source = dir.filePath("source.bin");
    const QString copy = dir.filePath("copy.bin");
    ASSERT_TRUE(writePatternFile(source, kBigFileSize));
    const QString objectPath = QStringLiteral("ACME/signatures/big.bin");
    const auto files = [&](QJsonObject request) { return client->invokeFunction("vantoro-files", request); };

    // Created after sign-in and after the source file is written, so neither counts towards the
    // growth.
    HeapHighWater heap;

    const QJsonObject upload = awaitTask(files({{"action", "upload-url"},
                                                {"bucket", "signatures"},
                                                {"path", objectPath},
                                                {"size", kBigFileSize},
                                                {"contentType", "application/octet-stream"}}))
                                   .data.toObject();
    HttpHeaders headers;
    const QJsonObject uploadHeaders = upload.value("headers").toObject();
    // Passes on whatever headers the function returned with the URL, so the upload matches what
    // was signed.
    for (auto it = uploadHeaders.begin(); it != uploadHeaders.end(); ++it) {
        headers.append({it.key().toUtf8(), it.value().toString().toUtf8()});
    }
    // Each progress report overwrites it, so after the transfer it holds the last count, which
    // must equal the full size.
    qint64 lastSent = 0;
    const HttpResponse put =
        awaitTask(client->http().putFile(QUrl(upload.value("url").toString()), source, headers,
                                         [&](qint64 sent, qint64) { lastSent = sent; }));
    ASSERT_EQ(put.status, 200) << put.body.toStdString();
    EXPECT_EQ(lastSent, kBigFileSize);
    // Follows the successful upload and precedes the request for a download URL.
    awaitTask(files({{"action", "commit"}, {"bucket", "signatures"}, {"path", objectPath}}));

    const QString downloadUrl =
        awaitTask(files({{"action", "download-url"}, {"bucket", "signatures"}, {"path", objectPath}}))
            .data.toObject()
            .value("url")
            .toString();
    const HttpResponse got = awaitTask(client->http().download(QUrl(downloadUrl), copy));
    ASSERT_EQ(got.status, 200);
    // Read before the hashes are computed, so that checking the copy does not add to the measured
    // growth.
    const qint64 growthKb = heap.growthKb();

    // The expected hash is derived from the size alone, not from the source file, so damage in
    // either direction of the transfer shows up.
    EXPECT_EQ(fileHash(copy), patternHash(kBigFileSize));
    // Holding the whole file in memory at once would add roughly 20,000 kB.
    EXPECT_LT(growthKb, kMaxGrowthKb) << "the heap grew by " << growthKb << " kB";
}

} // namespace
