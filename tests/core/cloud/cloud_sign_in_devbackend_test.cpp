// The backend sign-in of CloudSyncService against the backend stand-in, with
// the stand-in's request log as witness: which checks provision the account,
// which only ask whether the session is still valid, which make no request
// at all, and what each answers.
#include "core/cloud/backend_client.h"
#include "core/cloud/cloud_sync_service.h"

#include "core/database/database_test_support.h"
#include "devbackend/devbackend_fixture.h"
#include "request_log_lines.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/fake_credential_store.h"
#include "support/test_http_server.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <functional>
#include <memory>

using namespace devbackend_testing;

namespace {

// Drives a CloudSyncService through sign-in, session checks and sign-out over real HTTP, and
// compares the states it returns with the requests logged on the other side. Each test begins with
// startOver(), which rebuilds the service on an empty credential store and ends by clearing the
// log, so the log holds just the calls under test. Helpers such as start() and ensure() wait for
// the service's task and turn its state into text, and signInRequests() reads back the matching
// log lines. States and requests are compared as ordered lists, so a missing, extra or reordered
// request fails the test even when the final state is right.
const QString kCompany = QStringLiteral("ACME");
const QString kPassword = QStringLiteral("technician-pass-ACME");

QString technician()
{
    return QString::fromStdString(technicianEmail("ACME"));
}

// Text instead of the enum lets a run of checks be compared as one QStringList and makes a failure
// print readable names.
QString stateName(CloudSessionState state)
{
    switch (state) {
    case CloudSessionState::active:
        return QStringLiteral("active");
    case CloudSessionState::unavailable:
        return QStringLiteral("unavailable");
    case CloudSessionState::revoked:
        return QStringLiteral("revoked");
    }
    // Reached only by a value outside the three enumerators; "?" matches no expected state, so
    // such a value fails the comparison.
    return QStringLiteral("?");
}

// Passes every POST on to the stand-in and keeps what was sent, so that a
// case can read the body the program posted; the stand-in answers and logs
// as usual.
class RecordingProxy {
public:
    // The handler captures this and reads m_upstream on each request, so the proxy must stay in
    // place while the server runs. It is registered before start(), so the first request already
    // finds it.
    explicit RecordingProxy(const DevBackendEnv &env) : m_upstream(env.url)
    {
        m_server.on("POST", ".*", [this](const httplib::Request &request, httplib::Response &response) {
            httplib::Client upstream(m_upstream);
            httplib::Headers headers;
            // Only these headers are copied by hand. The content type goes along as an argument of
            // Post(), and httplib writes the host and length headers itself.
            for (const char *name : {"apikey", "Authorization", "Accept"}) {
                if (request.has_header(name)) {
                    headers.emplace(name, request.get_header_value(name));
                }
            }
            const auto answer = upstream.Post(request.target, headers, request.body,
                                              request.get_header_value("Content-Type"));
            if (!answer) {
                response.status = 502;
                return;
            }
            response.status = answer->status;
            response.set_content(answer->body, answer->get_header_value("Content-Type"));
        });
        m_server.start();
    }

    QUrl url() const { return m_server.url(); }
    // The JSON bodies posted to path.
    QList<QJsonObject> bodiesPostedTo(const QString &path) const
    {
        // A body that is not a JSON object is added as an empty object, so the size of the list
        // still equals the number of posts to the path.
        QList<QJsonObject> bodies;
        for (const RecordedRequest &request : m_server.requests()) {
            if (request.path == path) {
                bodies << QJsonDocument::fromJson(request.body).object();
            }
        }
        return bodies;
    }

private:
    // Declared before m_server and so destroyed after it: the handler's address outlives the
    // server that uses it.
    std::string m_upstream;
    TestHttpServer m_server;
};

class CloudSignInTest : public DevBackendTest {
protected:
    void prepare() override { seedCompany("ACME", 1000); }

    // A fresh stand-in (data, accounts, rate limits, faults, log) with the
    // company seeded, and a new client and service talking to baseUrl (the
    // stand-in unless given).
    void startOver(std::optional<QUrl> baseUrl = std::nullopt)
    {
        service.reset();
        client.reset();
        api().reset();
        ASSERT_FALSE(operatorApi().signInOperator().empty());
        seedCompany("ACME", 1000);
        // The store belongs to the fixture and outlives each client; without this the new client
        // would be handed what an earlier case left there.
        store.values.clear();
        client =
            std::make_shared<BackendClient>(baseUrl.value_or(QUrl(QString::fromStdString(api().env().url))),
                                            QString::fromStdString(api().env().publishableKey), store);
        client->setRequestTimeout(std::chrono::seconds(5));
        // The service is created without a local database; these tests use only its session calls.
        service = CloudSyncService::create(client, nullptr);
        // Comes last because the seeding above also sends requests, and the operator's sign-in
        // could otherwise be counted as one of the case's own.
        clearRequestLog();
    }

    QString start(std::optional<QString> companyCode, QString email, QString password)
    {
        return stateName(awaitTask(service->startCloudSession(std::move(companyCode), email, password)));
    }
    QString startTechnician(const QString &password = kPassword)
    {
        return start(kCompany, technician(), password);
    }
    QString ensure() { return stateName(awaitTask(service->ensureCloudSession())); }
    // Two checks asked for together; both results.
    QStringList ensureTogether()
    {
        // QCoro tasks start running when called, not when awaited. Both checks are therefore under
        // way before the first await, which is what lets the second meet the first one's open
        // request.
        QCoro::Task<CloudSessionState> first = service->ensureCloudSession();
        QCoro::Task<CloudSessionState> second = service->ensureCloudSession();
        return {stateName(awaitTask(std::move(first))), stateName(awaitTask(std::move(second)))};
    }
    void signOut() { awaitTask(service->signOutCloud()); }

    void fault(const QJsonObject &rule) { api().injectFault(rule); }
    void patchTechnician(const QJsonObject &change)
    {
        request_log_lines::patchAcmeTechnician(operatorApi(), change);
    }

    void clearRequestLog() { request_log_lines::clear(api()); }
    // The sign-in requests the stand-in answered since the last clear.
    QStringList signInRequests()
    {
        // Requests to other paths, such as the operator's change in patchTechnician(), are left
        // out, so a case lists only what concerns the session.
        static const QStringList paths = {"/functions/v1/provision-user", "/auth/v1/token", "/auth/v1/logout",
                                          "/rest/v1/rpc/current_session_is_valid"};
        return request_log_lines::take(api(), [](const QJsonObject &request) {
            return paths.contains(request.value("path").toString());
        });
    }

    // The clock and the store are declared ahead of the client and service and are therefore
    // destroyed after them.
    FakeClock clock{QDateTime::currentDateTime()};
    FakeCredentialStore store;
    std::shared_ptr<BackendClient> client;
    std::shared_ptr<CloudSyncService> service;
};

// Log lines read "method path status" and are compared whole. For a connection cut by a drop
// fault, "dropped" stands where the status would be.
const QString provision200 = QStringLiteral("POST /functions/v1/provision-user 200");
const QString provision401 = QStringLiteral("POST /functions/v1/provision-user 401");
const QString token200 = QStringLiteral("POST /auth/v1/token 200");
const QString valid200 = QStringLiteral("POST /rest/v1/rpc/current_session_is_valid 200");

TEST_F(CloudSignInTest, EachCheckAsksTheBackendOnlyWhatItMust)
{
    struct Case {
        const char *name;
        // The calls of the case; the state of each check, in order.
        std::function<QStringList()> run;
        QStringList states;
        QStringList requests;
        // Starts of the "[CloudSync]" lines printed, in order.
        QStringList logLines;
    };
    // The lambdas capture by reference and run only after startOver(), so they use the service
    // built for their own case.
    const QList<Case> cases = {
        {"no credentials: no request", [&] { return QStringList{ensure()}; }, {"unavailable"}, {}, {}},
        {"sign-in provisions the account and signs in",
         [&] { return QStringList{startTechnician()}; },
         {"active"},
         {provision200, token200},
         {"[CloudSync] Sessione Supabase Auth stabilita."}},
        {"two callers during one check share one request",
         [&] {
             QStringList states{startTechnician()};
             // Three states but one validity request: the sign-in gives the first "active", and
             // the two joint checks both take theirs from the single valid200.
             return states + ensureTogether();
         },
         {"active", "active", "active"},
         {provision200, token200, valid200},
         {"[CloudSync] Sessione Supabase Auth stabilita."}},
        {"a rejected attempt is not sent again until the credentials change",
         [&] {
             // A braced list is evaluated left to right, so the calls run in the order written.
             // The two checks after the first 401 send nothing, while the explicit second sign-in
             // with "wrong" is sent and refused again: five states, but only two 401 lines before
             // the successful pair.
             return QStringList{startTechnician("wrong"), ensure(), ensure(), startTechnician("wrong"),
                                startTechnician()};
         },
         {"unavailable", "unavailable", "unavailable", "unavailable", "active"},
         {provision401, provision401, provision200, token200},
         {"[CloudSync] provision-user ha risposto status=401",
          "[CloudSync] provision-user ha risposto status=401",
          "[CloudSync] Sessione Supabase Auth stabilita."}},
        {"rate limited: unavailable, nothing remembered",
         [&] {
             // A rule without a count is used up by one request. The sign-in meets the 429 and the
             // next check, with the same credentials, provisions normally; after a 401 it would
             // have stayed silent.
             fault({{"path", "/functions/v1/provision-user"}, {"status", 429}});
             return QStringList{startTechnician(), ensure()};
         },
         {"unavailable", "active"},
         {"POST /functions/v1/provision-user 429", provision200, token200},
         {"[CloudSync] provision-user ha risposto status=429",
          "[CloudSync] Sessione Supabase Auth stabilita."}},
        {"unreachable: unavailable, nothing remembered",
         [&] {
             fault({{"path", "/functions/v1/provision-user"}, {"drop", true}});
             return QStringList{startTechnician(), ensure()};
         },
         {"unavailable", "active"},
         {"POST /functions/v1/provision-user dropped", provision200, token200},
         {"[CloudSync] provision-user non raggiungibile (probabile assenza di rete): ",
          "[CloudSync] Sessione Supabase Auth stabilita."}},
        {"an answer without authEmail: unavailable, nothing remembered",
         [&] {
             // The injected answer is logged as a 200 too, hence two provision200 lines. No token
             // request follows the first, because there is no authEmail to sign in with.
             fault({{"path", "/functions/v1/provision-user"}, {"status", 200}, {"body", QJsonObject{}}});
             return QStringList{startTechnician(), ensure()};
         },
         {"unavailable", "active"},
         {provision200, provision200, token200},
         {"[CloudSync] provision-user non ha restituito authEmail: Edge Function non aggiornata?",
          "[CloudSync] Sessione Supabase Auth stabilita."}},
        {"revoked once the account is rejected after it was active; the refused password is not sent again",
         [&] {
             QStringList states{startTechnician()};
             patchTechnician({{"is_active", false}});
             // The first check asks for validity (200), then provisions and gets 401: revoked. The
             // second asks for validity again but stops there, so the list ends in a lone
             // valid200. A 200 here says only that the procedure answered, not that the session is
             // valid.
             return states << ensure() << ensure();
         },
         {"active", "revoked", "revoked"},
         {provision200, token200, valid200, provision401, valid200},
         {"[CloudSync] Sessione Supabase Auth stabilita.",
          "[CloudSync] provision-user ha risposto status=401"}},
        {"a new sign-in starts over: rejected before any success is unavailable",
         [&] {
             QStringList states{startTechnician()};
             patchTechnician({{"is_active", false}});
             // The same rejection yields a different state: the new sign-in clears the memory of
             // the earlier success, and "revoked" needs a success since the latest sign-in. The
             // valid200 before the last 401 shows that the existing backend session is still
             // checked first.
             return states << ensure() << startTechnician();
         },
         {"active", "revoked", "unavailable"},
         {provision200, token200, valid200, provision401, valid200, provision401},
         {"[CloudSync] Sessione Supabase Auth stabilita.",
          "[CloudSync] provision-user ha risposto status=401",
          "[CloudSync] provision-user ha risposto status=401"}},
        {"a backend without the validity procedure keeps the session",
         [&] {
             QStringList states{startTechnician()};
             // PGRST202 is PostgREST's code for a function it cannot find. It says nothing about
             // the session, so the check stays "active" without provisioning and without a log
             // line.
             fault({{"path", "/rest/v1/rpc/current_session_is_valid"},
                    {"status", 404},
                    {"body", QJsonObject{{"code", "PGRST202"}, {"message", "Could not find the function"}}}});
             return states << ensure();
         },
         {"active", "active"},
         {provision200, token200, "POST /rest/v1/rpc/current_session_is_valid 404"},
         {"[CloudSync] Sessione Supabase Auth stabilita."}},
        {"a refused validity check falls back to provisioning",
         [&] {
             QStringList states{startTechnician()};
             // Unlike the missing procedure, this error makes the service provision and sign in
             // anew, and the message from the body ends up in the printed line.
             fault({{"path", "/rest/v1/rpc/current_session_is_valid"},
                    {"status", 500},
                    {"body", QJsonObject{{"code", "XX000"}, {"message", "validity check broken"}}}});
             return states << ensure();
         },
         {"active", "active"},
         {provision200, token200, "POST /rest/v1/rpc/current_session_is_valid 500", provision200, token200},
         {"[CloudSync] Sessione Supabase Auth stabilita.",
          "[CloudSync] Verifica validità sessione respinta: validity check broken",
          "[CloudSync] Sessione Supabase Auth stabilita."}},
        {"an unanswered validity check: unavailable without provisioning",
         [&] {
             QStringList states{startTechnician()};
             fault({{"path", "/rest/v1/rpc/current_session_is_valid"}, {"drop", true}});
             // The first check loses its connection and reports "unavailable", but the session is
             // kept: the second needs only a valid200 to be "active" again, with no new token.
             return states << ensure() << ensure();
         },
         {"active", "unavailable", "active"},
         {provision200, token200, "POST /rest/v1/rpc/current_session_is_valid dropped", valid200},
         {"[CloudSync] Sessione Supabase Auth stabilita.",
          "[CloudSync] Verifica validità sessione non riuscita (probabile assenza di rete): "}},
        {"the same user signing in again keeps the backend session; another user ends it",
         [&] {
             // Spaces and letter case in the company code and e-mail do not make a different user,
             // so the second call costs one validity request. The third e-mail is another user:
             // the old session is logged out before the new account is provisioned.
             return QStringList{startTechnician(), start(" acme ", " Tech@ACME.example ", kPassword),
                                start(kCompany, QString::fromStdString(clientEmail("ACME")),
                                      QStringLiteral("client-pass-ACME"))};
         },
         {"active", "active", "active"},
         {provision200, token200, valid200, "POST /auth/v1/logout 204", provision200, token200},
         {"[CloudSync] Sessione Supabase Auth stabilita.", "[CloudSync] Sessione Supabase Auth stabilita."}},
        {"sign-out forgets the credentials and ends the backend session",
         [&] {
             QStringList states{startTechnician()};
             signOut();
             // With the credentials gone the check answers without a request, just as in the case
             // that never signed in.
             return states << ensure();
         },
         {"active", "unavailable"},
         {provision200, token200, "POST /auth/v1/logout 204"},
         {"[CloudSync] Sessione Supabase Auth stabilita."}},
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        // Capturing starts after startOver(), so messages from the setup are not counted as the
        // case's.
        MessageCapture capture;
        EXPECT_EQ(c.run(), c.states);
        EXPECT_EQ(signInRequests(), c.requests);
        const QStringList printed = capture.lines().filter(QStringLiteral("[CloudSync]"));
        // The sizes must match before the loop below uses one index for both lists.
        ASSERT_EQ(printed.size(), c.logLines.size()) << printed.join('\n').toStdString();
        for (qsizetype i = 0; i < printed.size(); ++i) {
            // Only the start is compared, since some lines go on with error text that depends on
            // the network failure.
            EXPECT_TRUE(printed[i].startsWith(c.logLines[i])) << printed[i].toStdString();
        }
        // The password reaches neither the log nor the credential store.
        for (const QString &line : capture.lines()) {
            EXPECT_FALSE(line.contains(kPassword)) << line.toStdString();
        }
        for (const QString &value : std::as_const(store.values)) {
            EXPECT_FALSE(value.contains(kPassword));
        }
    }
}

TEST_F(CloudSignInTest, TheOperatorSignsInWithoutCompanyCode)
{
    RecordingProxy proxy(api().env());
    startOver(proxy.url());
    // The leading space and capitals serve two checks: the second sign-in, trimmed and in lower
    // case, must count as the same user, and the posted body must carry the e-mail exactly as
    // typed.
    const QString email = QStringLiteral(" ") + QString::fromStdString(api().env().operatorEmail).toUpper();

    EXPECT_EQ(start(std::nullopt, email, QString::fromStdString(api().env().operatorPassword)), "active");
    // Same key ("|" and the e-mail): no new provisioning, no sign-out.
    EXPECT_EQ(
        start(std::nullopt, email.trimmed().toLower(), QString::fromStdString(api().env().operatorPassword)),
        "active");

    EXPECT_EQ(signInRequests(), QStringList({provision200, token200, valid200}));
    const QList<QJsonObject> bodies = proxy.bodiesPostedTo("/functions/v1/provision-user");
    ASSERT_EQ(bodies.size(), 1);
    // QJsonObject returns its keys sorted, so this exact list also proves that no company code was
    // sent, not even an empty one.
    EXPECT_EQ(bodies.first().keys(), QStringList({"email", "password"}));
    EXPECT_EQ(bodies.first().value("email").toString(), email);
}

TEST_F(CloudSignInTest, PasswordChangeSignsInWithTheNewPasswordOnlyWhenTheBackendTakesIt)
{
    startOver();
    EXPECT_FALSE(awaitTask(service->refreshSessionAfterPasswordChange("new-pass"))) << "no credentials held";
    ASSERT_EQ(startTechnician(), "active");
    // The new password is stored and synced by the settings; the backend now
    // knows only the new one.
    patchTechnician({{"login_password", QString::fromStdString(passwordHash("new-pass"))}});
    clearRequestLog();

    // The refused password costs one provision401 and returns false; the right one then gives
    // provision200 and token200. Neither asks for validity first. The two valid200 lines at the
    // end come from ensure() and canReachCloudAsCurrentUser().
    EXPECT_FALSE(awaitTask(service->refreshSessionAfterPasswordChange("not-the-new-one")));
    EXPECT_TRUE(awaitTask(service->refreshSessionAfterPasswordChange("new-pass")));
    EXPECT_EQ(ensure(), "active");
    EXPECT_TRUE(awaitTask(service->canReachCloudAsCurrentUser()));

    EXPECT_EQ(signInRequests(), QStringList({provision401, provision200, token200, valid200, valid200}));
}

TEST_F(CloudSignInTest, ASignOutDuringProvisioningLeavesNoBackendSession)
{
    startOver();
    // The delay holds the provisioning answer back long enough for the sign-out to happen while
    // the sign-in is still waiting for it.
    fault({{"path", "/functions/v1/provision-user"}, {"delayMs", 300}});
    // The call returns at its first wait with the request already on its way; the task is kept and
    // awaited only after signOut().
    QCoro::Task<CloudSessionState> signingIn = service->startCloudSession(kCompany, technician(), kPassword);
    signOut();

    EXPECT_EQ(stateName(awaitTask(std::move(signingIn))), "unavailable");
    EXPECT_FALSE(client->currentSession().has_value());
    EXPECT_EQ(ensure(), "unavailable");
    // Provisioning succeeded, but its late answer is not followed by a token request, so no
    // session arises after the sign-out. No logout appears either, as there was no session to end.
    EXPECT_EQ(signInRequests(), QStringList({provision200}));
}

} // namespace
