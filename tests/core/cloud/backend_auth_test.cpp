// BackendClient's authentication against a scripted token service: sign-in,
// the bearer of later calls, refresh before the token runs out, sign-out,
// and the session's way through the credential store into a new client.
#include "core/cloud/backend_client.h"

#include "classified_outcome.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/fake_credential_store.h"
#include "support/test_http_server.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <atomic>
#include <gtest/gtest.h>
#include <limits>
#include <set>

using namespace std::chrono_literals;

namespace {

// The key goes out as the bearer while nobody is signed in. The address and password below are the
// one pair that the fake token service accepts.
const QString kKey = QStringLiteral("test-publishable-key");
const QString kEmail = QStringLiteral("tech@acme.test");
const QString kPassword = QStringLiteral("right-password");

// Issues numbered, rotating tokens: access-N with refresh-N.
class FakeTokenService {
public:
    // Registers the routes on the given server. They share the two token sets: the token route
    // adds to them, logout empties them, and the user and private routes look the bearer up. The
    // service has no clock, so an access token stays accepted until a logout, however far a test
    // moves the time; expiry is left to the client to notice.
    explicit FakeTokenService(TestHttpServer &server)
    {
        server.on("POST", "/auth/v1/token", [this](const httplib::Request &req, httplib::Response &res) {
            if (slowRefresh && req.get_param_value("grant_type") == "refresh_token") {
                // The wait comes before the lock is taken, so that a logout can be answered while
                // the refresh is still held up.
                std::this_thread::sleep_for(300ms);
            }
            const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object();
            // The server's handlers run on other threads than the test, which also changes this
            // state through the setters.
            std::lock_guard lock(m_mutex);
            // The fault is checked before the grant, so a failed refresh doesn't use up its
            // refresh token. The answer has no body, which is why the tests expect an empty error
            // code with 503.
            if (tokenFault) {
                res.status = 503;
                return;
            }
            if (req.get_param_value("grant_type") == "password") {
                if (body.value("email").toString() != kEmail ||
                    body.value("password").toString() != kPassword) {
                    refuse(res, 400, "invalid_credentials", "Invalid login credentials");
                    return;
                }
            } else if (!m_refresh.erase(body.value("refresh_token").toString().toStdString())) {
                // Erasing the token while looking it up makes each refresh token good for one use:
                // a second refresh with refresh-1 gets this refusal.
                refuse(res, 400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found");
                return;
            }
            issue(res);
        });
        server.on("POST", "/auth/v1/logout", [this](const httplib::Request &req, httplib::Response &res) {
            std::lock_guard lock(m_mutex);
            if (!m_access.count(bearer(req))) {
                refuse(res, 401, "bad_jwt", "invalid JWT");
                return;
            }
            // A logout ends every session of the service, not just the caller's.
            m_access.clear();
            m_refresh.clear();
            res.status = 204;
        });
        server.on("GET", "/auth/v1/user", [this](const httplib::Request &req, httplib::Response &res) {
            std::lock_guard lock(m_mutex);
            if (!m_access.count(bearer(req))) {
                refuse(res, 401, "bad_jwt", "invalid JWT");
                return;
            }
            res.set_content(R"({"id":"u-1","email":"tech@acme.test"})", "application/json");
        });
        // A table that answers signed-in callers only.
        server.on("GET", "/rest/v1/private", [this](const httplib::Request &req, httplib::Response &res) {
            std::lock_guard lock(m_mutex);
            if (!m_access.count(bearer(req))) {
                res.status = 401;
                res.set_content(R"({"code":"PGRST301","message":"JWT expired","details":null,"hint":null})",
                                "application/json");
                return;
            }
            res.set_content("[]", "application/json");
        });
    }

    void revokeRefreshTokens()
    {
        std::lock_guard lock(m_mutex);
        // The access tokens stay valid on purpose of the tests below: a call refused after this
        // must have been sent without the old token.
        m_refresh.clear();
    }
    // The lifetime members of the next answers, as JSON text.
    void setLifetime(std::string members)
    {
        std::lock_guard lock(m_mutex);
        // The text is pasted between two other members of the answer, so it must be whole JSON
        // members with no comma at either end.
        m_lifetime = std::move(members);
    }

    // Atomic because the test sets these flags while server threads read them without the lock.
    std::atomic<bool> tokenFault = false;
    std::atomic<bool> slowRefresh = false;

private:
    static std::string bearer(const httplib::Request &req)
    {
        const std::string value = req.get_header_value("Authorization");
        // The prefix has seven characters, so Bearer access-1 gives access-1. A missing or
        // different header gives an empty string, which is in neither token set.
        return value.rfind("Bearer ", 0) == 0 ? value.substr(7) : std::string();
    }
    static void refuse(httplib::Response &res, int status, const char *code, const char *message)
    {
        res.status = status;
        // The number goes under code and the name under error_code; the name is the one the
        // sign-in test expects. The private table answers in another form, with its name under
        // code.
        res.set_content(QJsonDocument(QJsonObject{{"code", status}, {"error_code", code}, {"msg", message}})
                            .toJson()
                            .toStdString(),
                        "application/json");
    }
    void issue(httplib::Response &res)
    {
        // Call this with m_mutex held; it does not lock by itself. Counting up first makes the
        // first pair access-1 and refresh-1. Refused attempts use no number, so the tests can name
        // the token they expect.
        ++m_issued;
        const std::string n = std::to_string(m_issued);
        m_access.insert("access-" + n);
        m_refresh.insert("refresh-" + n);
        res.set_content(R"({"access_token":"access-)" + n + R"(","token_type":"bearer",)" + m_lifetime + "," +
                            R"("refresh_token":"refresh-)" + n +
                            R"(","user":{"id":"u-1","email":"tech@acme.test"}})",
                        "application/json");
    }

    std::mutex m_mutex;
    std::string m_lifetime = R"("expires_in":3600)";
    int m_issued = 0;
    std::set<std::string> m_access, m_refresh;
};

class BackendAuthTest : public ::testing::Test {
protected:
    void SetUp() override { server.start(); }

    std::unique_ptr<BackendClient> newClient()
    {
        auto client = std::make_unique<BackendClient>(server.url(), kKey, store);
        // Longer than the 300 ms of a slow refresh, so that the delay alone does not time a call
        // out.
        client->setRequestTimeout(2s);
        return client;
    }
    // QCoro tasks start running when they are called, so several calls of this made in a row are
    // under way together before the first is awaited.
    QCoro::Task<void> readPrivate(BackendClient &client) { co_await client.from("private").get(); }
    QList<QByteArray> bearersSeen(const QString &path)
    {
        QList<QByteArray> bearers;
        for (const RecordedRequest &r : server.requests()) {
            if (r.path == path) {
                bearers << r.header("Authorization");
            }
        }
        return bearers;
    }
    QList<QString> grantsSeen()
    {
        QList<QString> grants;
        for (const RecordedRequest &r : server.requests()) {
            if (r.path == "/auth/v1/token") {
                grants << r.parameter("grant_type");
            }
        }
        return grants;
    }
    std::optional<AuthSession> storedSession()
    {
        // A missing entry and one that fromStored refuses both come back as no session.
        if (!store.values.contains(BackendClient::kSessionStoreKey)) {
            return std::nullopt;
        }
        return AuthSession::fromStored(
            QJsonDocument::fromJson(store.values.value(BackendClient::kSessionStoreKey).toUtf8()).object());
    }

    // No client is handed this clock, yet the sessions' expiry follows it, so moving it is how the
    // tests age a token.
    FakeClock clock;
    FakeCredentialStore store;
    TestHttpServer server;
    // Has to stay below the server: members are built in the order of declaration, and this one
    // registers its routes on it.
    FakeTokenService tokens{server};
};

TEST_F(BackendAuthTest, SignInCallRefreshAndSignOut)
{
    auto client = newClient();
    QSignalSpy changes(client.get(), &BackendClient::authStateChanged);

    EXPECT_EQ(classify([&]() -> QCoro::Task<void> { co_await client->signInWithPassword(kEmail, "wrong"); }),
              expected(Outcome::Refusal, 400, "invalid_credentials"));
    // A refused sign-in must leave nothing behind, in memory or in the store. The count of one
    // after the successful sign-in further down shows that it sent no signal either.
    EXPECT_FALSE(client->currentSession());
    EXPECT_TRUE(store.values.isEmpty());

    const AuthSession session = awaitTask(client->signInWithPassword(kEmail, kPassword));
    EXPECT_EQ(session.accessToken, "access-1");
    EXPECT_EQ(session.email, kEmail);
    // The clock gives milliseconds and the expiry is kept in seconds, hence the division.
    EXPECT_EQ(session.expiresAt, clock.nowMs() / 1000 + 3600);
    EXPECT_EQ(storedSession(), session);
    EXPECT_EQ(changes.count(), 1);

    awaitTask(readPrivate(*client));
    EXPECT_EQ(awaitTask(client->fetchUser()).value("email").toString(), kEmail);

    // Inside the last minute of the token's life the next call refreshes first.
    clock.advanceSecs(3600 - 59);
    // 3,541 of the 3,600 seconds have passed, leaving 59, which is inside the margin of 60. The
    // token would still be accepted, so the refresh seen below comes from the client's own check.
    awaitTask(readPrivate(*client));
    // The first password grant is the refused attempt: requests are recorded whatever their
    // answer.
    EXPECT_EQ(grantsSeen(), (QList<QString>{"password", "password", "refresh_token"}));
    EXPECT_EQ(bearersSeen("/rest/v1/private"), (QList<QByteArray>{"Bearer access-1", "Bearer access-2"}));
    EXPECT_EQ(storedSession()->accessToken, "access-2");
    EXPECT_EQ(changes.count(), 2);

    awaitTask(client->signOut());
    // The logout carries the refreshed token, so the client has to send it before it lets the
    // session go.
    EXPECT_EQ(bearersSeen("/auth/v1/logout"), (QList<QByteArray>{"Bearer access-2"}));
    EXPECT_FALSE(client->currentSession());
    EXPECT_FALSE(storedSession());
    EXPECT_EQ(changes.count(), 3);
    // Signed out, calls go with the publishable key and the table refuses them.
    EXPECT_EQ(classify([&] { return readPrivate(*client); }), expected(Outcome::Refusal, 401, "PGRST301"));
    EXPECT_EQ(bearersSeen("/rest/v1/private").last(), "Bearer " + kKey.toUtf8());
}

TEST_F(BackendAuthTest, NewClientObjectRestoresTheStoredSession)
{
    enum Restored { SameSession, RefreshedSession, NoSession };
    struct Case {
        const char *name;
        // Measured against the service's lifetime of 3,600 s: 600 leaves the token fresh, 7200 is
        // well past its end.
        qint64 secondsLater;
        bool revoke;
        Restored restored;
        QList<QString> grantsAfterSignIn;
    };
    const QList<Case> cases = {
        {"fresh session is taken as stored", 600, false, SameSession, {}},
        {"expired session is refreshed", 7200, false, RefreshedSession, {"refresh_token"}},
        {"refused refresh drops it", 7200, true, NoSession, {"refresh_token"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        store.values.clear();
        server.clearRequests();
        auto first = newClient();
        const AuthSession signedIn = awaitTask(first->signInWithPassword(kEmail, kPassword));
        // The first client is gone before the second exists, so the session can reach the second
        // through the store alone.
        first.reset();
        // Cleared a second time so that the sign-in's password grant is not counted among the
        // grants of the restore.
        server.clearRequests();
        if (c.revoke) {
            tokens.revokeRefreshTokens();
        }
        clock.advanceSecs(c.secondsLater);

        auto second = newClient();
        awaitTask(second->restoreSession());
        // A fresh session is restored without a request; an expired one costs one refresh, even
        // where that refresh is refused.
        EXPECT_EQ(grantsSeen(), c.grantsAfterSignIn);
        if (c.restored == NoSession) {
            EXPECT_FALSE(second->currentSession());
            EXPECT_FALSE(storedSession());
            continue;
        }
        ASSERT_TRUE(second->currentSession());
        // Checks both directions: a fresh session must come back unchanged, and a refreshed one
        // must differ from what was stored.
        EXPECT_EQ(second->currentSession() == signedIn, c.restored == SameSession);
        EXPECT_EQ(storedSession(), second->currentSession());
        awaitTask(readPrivate(*second));
        EXPECT_EQ(bearersSeen("/rest/v1/private").last(),
                  "Bearer " + second->currentSession()->accessToken.toUtf8());
    }
}

TEST_F(BackendAuthTest, UnreadableStoredSessionIsDropped)
{
    store.values.insert(BackendClient::kSessionStoreKey, "{not json");
    auto client = newClient();
    awaitTask(client->restoreSession());
    EXPECT_FALSE(client->currentSession());
    EXPECT_FALSE(store.values.contains(BackendClient::kSessionStoreKey));
    // The text holds no token to try, so the entry is dropped without asking the server.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(BackendAuthTest, ConcurrentCallsShareOneRefresh)
{
    auto client = newClient();
    awaitTask(client->signInWithPassword(kEmail, kPassword));
    clock.advanceSecs(4000);
    server.clearRequests();

    // All three calls find the token expired before the first refresh is answered. The refresh
    // token works once, so a second refresh with it would be refused; the calls must therefore
    // wait for the same one.
    auto a = readPrivate(*client);
    auto b = readPrivate(*client);
    auto c = readPrivate(*client);
    awaitTask(std::move(a));
    awaitTask(std::move(b));
    awaitTask(std::move(c));
    EXPECT_EQ(grantsSeen(), (QList<QString>{"refresh_token"}));
    // None of the three goes out early with access-1: each waits and then uses the token of the
    // shared refresh.
    EXPECT_EQ(bearersSeen("/rest/v1/private"), QList<QByteArray>(3, "Bearer access-2"));
}

TEST_F(BackendAuthTest, RefreshOutcomesDecideTheSession)
{
    struct Case {
        const char *name;
        // 3570 leaves 30 s, inside the margin of 60, so a refresh is tried although the old token
        // can still serve; 4000 is past the end.
        qint64 secondsLater; // the token lives 3,600 s
        bool revoked, tokenServiceDown;
        ClassifiedOutcome call;
        bool sessionKept;
    };
    const QList<Case> cases = {
        // A refused refresh ends the session; the call goes out signed out.
        {"refresh token revoked", 4000, true, false, expected(Outcome::Refusal, 401, "PGRST301"), false},
        // A failing token service proves nothing: the old token serves while it lives...
        {"service down, token still valid", 3570, false, true, expected(Outcome::Success), true},
        // ...and once it has run out the call fails without losing the session.
        {"service down, token run out", 4000, false, true, expected(Outcome::Refusal, 503, ""), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto client = newClient();
        awaitTask(client->signInWithPassword(kEmail, kPassword));
        if (c.revoked) {
            tokens.revokeRefreshTokens();
        }
        // Set after the sign-in, which uses the same route and would fail as well; for the same
        // reason it is taken back at the end of the case.
        tokens.tokenFault = c.tokenServiceDown;
        clock.advanceSecs(c.secondsLater);
        // In the revoked case the service would still accept access-1, so the 401 shows that the
        // call went out without the old token.
        EXPECT_EQ(classify([&] { return readPrivate(*client); }), c.call);
        EXPECT_EQ(bool(client->currentSession()), c.sessionKept);
        EXPECT_EQ(bool(storedSession()), c.sessionKept);
        tokens.tokenFault = false;
    }
}

TEST_F(BackendAuthTest, SignOutDuringARefreshStaysSignedOut)
{
    auto client = newClient();
    awaitTask(client->signInWithPassword(kEmail, kPassword));
    clock.advanceSecs(4000);
    tokens.slowRefresh = true;

    // The refresh starts first and is held for 300 ms, so the sign-out begins while it is under
    // way. Were the late answer stored, the user would be signed in again.
    auto refresh = client->refreshSession();
    auto signOut = client->signOut();
    // A task can be moved but not copied, so the lambda hands over the one that is already
    // running.
    EXPECT_EQ(classify([&] { return std::move(signOut); }), expected(Outcome::Success));
    // The refresh ends one way or the other; what it brings back is ignored.
    EXPECT_ANY_THROW(awaitTask(std::move(refresh)));
    EXPECT_FALSE(client->currentSession());
    EXPECT_FALSE(storedSession());
}

TEST_F(BackendAuthTest, ClientDestroyedDuringASharedRefreshEndsEveryWaitingCall)
{
    auto client = newClient();
    awaitTask(client->signInWithPassword(kEmail, kPassword));
    clock.advanceSecs(4000);
    tokens.slowRefresh = true;
    // Created after the sign-in, so the zero expected at the end covers the destruction alone.
    QSignalSpy changes(client.get(), &BackendClient::authStateChanged);

    std::vector<QCoro::Task<void>> calls;
    for (int i = 0; i < 3; ++i) {
        calls.push_back(readPrivate(*client));
    }
    // The three calls are waiting for one refresh here. Each has to be ended with an error; a call
    // left waiting would keep its caller suspended for good.
    client.reset();
    for (QCoro::Task<void> &call : calls) {
        EXPECT_EQ(classify([&] { return std::move(call); }), expected(Outcome::NetworkFailure));
    }
    // No answer proves nothing about the session: it stays stored for the next start.
    EXPECT_EQ(storedSession()->accessToken, "access-1");
    EXPECT_EQ(changes.count(), 0);
}

TEST(AuthSessionTest, LifetimesOutOfRangeAreRefusedNotWrapped)
{
    const qint64 now = 1767225600;
    const qint64 max = std::numeric_limits<qint64>::max();
    struct Case {
        const char *name;
        QByteArray members; // the lifetime members of a token answer
        std::optional<qint64> expiresAt;
    };
    // A lifetime counts from now and goes before an absolute time: 60 with expires_at 1 gives now
    // + 60. With neither, the token counts as run out at once. The largest lifetime that passes is
    // max - now, whose sum is exactly max. The value 9223372036854775807 fits 64 bits by itself,
    // but not once now is added.
    const QList<Case> cases = {
        {"seconds from now", R"("expires_in":3600)", now + 3600},
        {"already over", R"("expires_in":0)", now},
        {"absolute time", R"("expires_at":1767229200)", 1767229200},
        {"lifetime before absolute time", R"("expires_in":60,"expires_at":1)", now + 60},
        {"none given", R"("token_type":"bearer")", now},
        {"last second that fits", R"("expires_in":)" + QByteArray::number(max - now), max},
        {"negative lifetime", R"("expires_in":-1)", std::nullopt},
        {"fraction of a second", R"("expires_in":3600.5)", std::nullopt},
        {"lifetime beyond 64 bits", R"("expires_in":1e300)", std::nullopt},
        {"sum beyond 64 bits", R"("expires_in":9223372036854775807)", std::nullopt},
        {"absolute time beyond 64 bits", R"("expires_at":18446744073709551616)", std::nullopt},
        {"negative absolute time", R"("expires_at":-9223372036854775808)", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonObject answer =
            QJsonDocument::fromJson(R"({"access_token":"a","refresh_token":"r",)" + c.members + "}").object();
        // Broken JSON would give an empty object and no session, so a typing error in a row would
        // pass as a refusal without this check.
        ASSERT_FALSE(answer.isEmpty());
        const auto session = AuthSession::fromTokenAnswer(answer, now);
        // A refused answer becomes an empty optional, so one comparison covers both the expiry and
        // the refusal.
        EXPECT_EQ(session ? std::optional(session->expiresAt) : std::nullopt, c.expiresAt);
    }

    // The stored form's expiry is read as strictly.
    for (const char *expiresAt : {"-1", "1.5", "1e300", "18446744073709551616", "\"1767229200\""}) {
        SCOPED_TRACE(expiresAt);
        const QJsonObject stored =
            QJsonDocument::fromJson(QByteArray(R"({"access_token":"a","refresh_token":"r","expires_at":)") +
                                    expiresAt + "}")
                .object();
        ASSERT_FALSE(stored.isEmpty());
        // The last text is a plausible time but in quotes: a string is refused where a number is
        // due.
        EXPECT_FALSE(AuthSession::fromStored(stored));
    }
}

TEST(AuthSessionTest, ExpiryChecksHoldAtTheEndsOfTheRange)
{
    const qint64 min = std::numeric_limits<qint64>::min(), max = std::numeric_limits<qint64>::max();
    struct Case {
        qint64 expiresAt, now, margin;
        bool expires;
    };
    // The rule is expiresAt - margin <= now, with the border included: 1000 - 60 is 940, so it
    // expires at 940 but not at 939. The rows with min and max are those where a plain 64-bit
    // subtraction can leave the range: min - 60 would wrap to a huge time and look valid, and max
    // + 60 to a negative one and look expired.
    const Case cases[] = {
        {1000, 940, 60, true},    {1000, 939, 60, false},       {1000, 1000, 0, true},
        {min, 0, 60, true},       {min + 59, min, 60, true},    {max, 0, -60, false},
        {max, max - 1, 0, false}, {max, 1767225600, 60, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.expiresAt << " - " << c.margin << " <= " << c.now);
        AuthSession session;
        session.expiresAt = c.expiresAt;
        EXPECT_EQ(session.expiresWithin(c.now, c.margin), c.expires);
    }
}

TEST_F(BackendAuthTest, TokenAnswerWithALifetimeOutOfRangeIsMalformed)
{
    auto client = newClient();
    for (const char *members :
         {R"("expires_in":1e300)", R"("expires_in":9223372036854775807)", R"("expires_in":-3600)"}) {
        SCOPED_TRACE(members);
        // The service accepts the password and issues tokens here, so it is the lifetime alone
        // that spoils the answer. The client must then take none of it, not even the access token.
        tokens.setLifetime(members);
        EXPECT_EQ(
            classify([&]() -> QCoro::Task<void> { co_await client->signInWithPassword(kEmail, kPassword); }),
            expected(Outcome::Malformed));
        EXPECT_FALSE(client->currentSession());
        EXPECT_FALSE(storedSession());
    }
}

TEST_F(BackendAuthTest, BrokenStoreKeepsTheSessionInMemory)
{
    // The sign-in must succeed although the store fails: what is lost is the session after a
    // restart, not its use in this client.
    store.failing = true;
    auto client = newClient();
    awaitTask(client->signInWithPassword(kEmail, kPassword));
    ASSERT_TRUE(client->currentSession());
    awaitTask(readPrivate(*client));
    // The call carries the token held in memory and does not fall back to the publishable key.
    EXPECT_EQ(bearersSeen("/rest/v1/private"), (QList<QByteArray>{"Bearer access-1"}));
}

} // namespace
