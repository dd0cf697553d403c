// Accounts of the stand-in: provision-user against the credentials of the
// synced rows and the operator, its rate limit, password and refresh-token
// sign-in, sign-out, expiry, and the session validity procedure.
#include "devbackend/devbackend_fixture.h"

#include <QJsonDocument>

using namespace devbackend_testing;

namespace {

// Plays account requests against two seeded companies and checks both the answer and what it does
// to later requests. An account usually enters in two steps: provision trades the typed
// credentials for an authEmail, and a password sign-in with that authEmail yields the access and
// refresh tokens; signIn wraps this path and returns an empty string when it fails. The token
// stays in the client that carries it, so sessionIsValid judges whichever session its argument
// holds. Within a test, api() keeps its token and the clock only moves forward, so the order of
// the statements matters.
class AuthTest : public DevBackendTest {
protected:
    void prepare() override
    {
        // A fatal failure inside seedCompany leaves only seedCompany, so the macro is what also
        // stops prepare(). The second argument is the base of the company's row ids: with 100, A's
        // technician is row 101, which the password test patches directly.
        ASSERT_NO_FATAL_FAILURE(seedCompany("A", 100));
        ASSERT_NO_FATAL_FAILURE(seedCompany("B", 200));
        // The stored hash matches the password "former-pass", so is_active is the one thing that
        // can get this account refused.
        seed("technicians",
             QJsonArray{QJsonObject{{"id", 150},
                                    {"company_code", "A"},
                                    {"full_name", "Ex"},
                                    {"technician_code", "T9"},
                                    {"login_email", "former@a.example"},
                                    {"login_password", QString::fromStdString(passwordHash("former-pass"))},
                                    {"is_active", false}}});
    }

    // Asks about the token the client holds at the moment. A status other than 200 is recorded
    // without stopping the test, and toBool() turns any answer that is not a JSON boolean into
    // false, so an error body never counts as a valid session.
    bool sessionIsValid(DevBackendClient &client)
    {
        const HttpResult result = client.post("/rest/v1/rpc/current_session_is_valid", QJsonObject{});
        EXPECT_EQ(result.status, 200) << result.body;
        return result.json().toBool();
    }
};

TEST_F(AuthTest, ProvisionAcceptsTheStoredCredentialsAndTheSignInWorks)
{
    const std::string operatorEmail = api().env().operatorEmail;
    const std::string operatorPassword = api().env().operatorPassword;
    const struct {
        std::string email;
        std::string password;
        // An absent code is a case of its own, not an empty string: the operator gets in only
        // without a code, a technician only with the right one.
        std::optional<std::string> company;
        int status;
    } cases[] = {
        {"office@a.example", "office-pass-A", "A", 200},
        {"  OFFICE@A.example ", "office-pass-A", " a ", 200}, // normalised like the program does
        {technicianEmail("A"), "technician-pass-A", "A", 200},
        {clientEmail("B"), "client-pass-B", "B", 200},
        {operatorEmail, operatorPassword, std::nullopt, 200},
        {technicianEmail("A"), "technician-pass-B", "A", 401}, // another account's password
        {technicianEmail("A"), "technician-pass-A", "B", 401}, // another company
        {"nobody@a.example", "technician-pass-A", "A", 401},
        {"former@a.example", "former-pass", "A", 401}, // inactive technician
        {operatorEmail, "wrong", std::nullopt, 401},
        {operatorEmail, operatorPassword, "SUPERADMIN", 401},           // reserved code, no company
        {technicianEmail("A"), "technician-pass-A", std::nullopt, 401}, // no code: operator only
    };
    for (const auto &c : cases) {
        // A new client for each row, so no access token from an earlier row can help a later one
        // through.
        DevBackendClient client(api().env());
        const HttpResult provisioned = client.provision(c.email, c.password, c.company);
        EXPECT_EQ(provisioned.status, c.status) << c.email << ": " << provisioned.body;
        if (c.status != 200) {
            // Unknown address, wrong password, wrong company and inactive account share one error
            // name, so the answer does not tell which part was wrong.
            EXPECT_EQ(provisioned.object().value("error").toString(), "invalid_credentials") << c.email;
            continue;
        }
        // The sign-in takes this address, not the typed one. For the row typed with spaces and
        // capitals, the typed form is never sent to the token endpoint.
        const std::string authEmail = provisioned.object().value("authEmail").toString().toStdString();
        ASSERT_FALSE(authEmail.empty());
        const HttpResult session = client.passwordSignIn(authEmail, c.password);
        ASSERT_EQ(session.status, 200) << session.body;
        client.setAccessToken(session.object().value("access_token").toString().toStdString());
        const HttpResult user = client.get("/auth/v1/user");
        EXPECT_EQ(user.status, 200);
        EXPECT_EQ(user.object().value("email").toString().toStdString(), authEmail);
        EXPECT_TRUE(sessionIsValid(client)) << c.email;
        // One character too many is refused by the token endpoint with 400, whereas provision
        // answers wrong credentials with 401.
        EXPECT_EQ(client.passwordSignIn(authEmail, c.password + "x").status, 400);
    }
}

TEST_F(AuthTest, FailedAttemptsBeyondTheLimitAreRateLimited)
{
    const std::string email = technicianEmail("A");
    // Five wrong guesses still get the ordinary 401; the sixth request is the first to meet the
    // limit. The guesses differ, so the count cannot hang on a repeated password.
    for (int attempt = 1; attempt <= 5; ++attempt) {
        EXPECT_EQ(api().provision(email, "guess-" + std::to_string(attempt), "A").status, 401) << attempt;
    }
    const HttpResult limited = api().provision(email, "guess-6", "A");
    EXPECT_EQ(limited.status, 429);
    EXPECT_EQ(limited.object().value("error").toString(), "rate_limited");
    // While limited, the right password is refused too; other accounts are not affected.
    EXPECT_EQ(api().provision(email, "technician-pass-A", "A").status, 429);
    // This goes through the same client as the guesses, which shows that the count belongs to the
    // account and not to the caller.
    EXPECT_EQ(api().provision(clientEmail("A"), "client-pass-A", "A").status, 200);

    // 901 seconds, one more than the fifteen minutes of the block.
    api().advanceClock(15 * 60 + 1);
    EXPECT_EQ(api().provision(email, "technician-pass-A", "A").status, 200);
}

TEST_F(AuthTest, RefreshTokensRotateAndASpentOneEndsTheSession)
{
    const HttpResult provisioned = api().provision(technicianEmail("A"), "technician-pass-A", "A");
    const HttpResult first = api().passwordSignIn(
        provisioned.object().value("authEmail").toString().toStdString(), "technician-pass-A");
    ASSERT_EQ(first.status, 200);
    const QString spent = first.object().value("refresh_token").toString();

    const HttpResult second =
        api().post("/auth/v1/token?grant_type=refresh_token", QJsonObject{{"refresh_token", spent}});
    ASSERT_EQ(second.status, 200) << second.body;
    EXPECT_NE(second.object().value("refresh_token").toString(), spent);
    // The checks below must run with the newer access token: its refusal then shows that the whole
    // session ended, not merely that an older token was replaced.
    api().setAccessToken(second.object().value("access_token").toString().toStdString());
    EXPECT_EQ(api().get("/rest/v1/clients").status, 200);

    // Presenting the spent token again costs the session everything: the access token that worked
    // a moment ago gets 401, and the newest refresh token, never used so far, gets 400 as well.
    const HttpResult reused =
        api().post("/auth/v1/token?grant_type=refresh_token", QJsonObject{{"refresh_token", spent}});
    EXPECT_EQ(reused.status, 400);
    EXPECT_EQ(reused.object().value("error").toString(), "invalid_grant");
    EXPECT_EQ(api().get("/rest/v1/clients").status, 401);
    EXPECT_EQ(api()
                  .post("/auth/v1/token?grant_type=refresh_token",
                        QJsonObject{{"refresh_token", second.object().value("refresh_token")}})
                  .status,
              400);
}

TEST_F(AuthTest, SignOutAndExpiryEndTheAccessToken)
{
    ASSERT_FALSE(api().signIn(technicianEmail("A"), "technician-pass-A", "A").empty());
    EXPECT_EQ(api().get("/rest/v1/clients").status, 200);
    EXPECT_EQ(api().send("POST", "/auth/v1/logout", "{}").status, 204);
    const HttpResult afterLogout = api().get("/rest/v1/clients");
    EXPECT_EQ(afterLogout.status, 401);
    EXPECT_EQ(afterLogout.object().value("code").toString(), "PGRST301");
    EXPECT_EQ(api().get("/auth/v1/user").status, 401);

    // The logout ended the earlier token, so expiry needs a session of its own; otherwise the 401
    // below would prove nothing about time.
    ASSERT_FALSE(api().signIn(technicianEmail("A"), "technician-pass-A", "A").empty());
    // One second past an hour. The message tells this refusal apart from that of a signed-out
    // token.
    api().advanceClock(3601);
    const HttpResult expired = api().get("/rest/v1/clients");
    EXPECT_EQ(expired.status, 401);
    EXPECT_EQ(expired.object().value("message").toString(), "JWT expired");
}

TEST_F(AuthTest, SessionTurnsInvalidWhenTheStoredPasswordChanges)
{
    ASSERT_FALSE(api().signIn(technicianEmail("A"), "technician-pass-A", "A").empty());
    EXPECT_TRUE(sessionIsValid(api()));

    // The office sets a new password on another device.
    const std::string newHash = passwordHash("new-pass");
    // Sent through the operator's client, so the technician's session in api() stays untouched and
    // only the stored hash changes.
    ASSERT_EQ(operatorApi()
                  .patch("/rest/v1/technicians?id=eq.101",
                         QJsonObject{{"login_password", QString::fromStdString(newHash)}})
                  .status,
              204);
    EXPECT_FALSE(sessionIsValid(api()));
    EXPECT_EQ(api().provision(technicianEmail("A"), "technician-pass-A", "A").status, 401);

    // Signing in with the new password gives a valid session again, so the later false can only
    // come from is_active.
    ASSERT_FALSE(api().signIn(technicianEmail("A"), "new-pass", "A").empty());
    EXPECT_TRUE(sessionIsValid(api()));
    ASSERT_EQ(operatorApi().patch("/rest/v1/technicians?id=eq.101", QJsonObject{{"is_active", false}}).status,
              204);
    EXPECT_FALSE(sessionIsValid(api()));
}

TEST_F(AuthTest, OperatorPasswordStoredInTheCloudTakesOver)
{
    const std::string configured = api().env().operatorPassword;
    seed("super_admin_settings",
         QJsonArray{QJsonObject{{"id", 1},
                                {"slug", "SUPERADMIN"},
                                {"password_hash", QString::fromStdString(passwordHash("changed-op"))}}});
    // Until this row was stored, the configured password was the one that worked; from here on it
    // is refused, so the two are not accepted side by side.
    EXPECT_EQ(api().provision(api().env().operatorEmail, configured, std::nullopt).status, 401);
    ASSERT_FALSE(api().signIn(api().env().operatorEmail, "changed-op", std::nullopt).empty());
    EXPECT_TRUE(sessionIsValid(api()));
}

TEST_F(AuthTest, RequestsNeedThePublishableKeyAndAGenuineToken)
{
    ASSERT_FALSE(api().signIn(technicianEmail("A"), "technician-pass-A", "A").empty());
    const std::string token = api().accessToken();

    // The bearer token is genuine in this request and the next, which leaves the missing or
    // different apikey as the reason for the 401.
    const HttpResult noKey =
        api().send("GET", "/rest/v1/clients", {}, {{"Authorization", "Bearer " + token}}, false);
    EXPECT_EQ(noKey.status, 401);
    const HttpResult wrongKey =
        api().send("GET", "/rest/v1/clients", {},
                   {{"apikey", "other-key"}, {"Authorization", "Bearer " + token}}, false);
    EXPECT_EQ(wrongKey.status, 401);

    // A token whose claims were edited (another company) no longer verifies.
    const auto firstDot = token.find('.');
    const auto secondDot = token.find('.', firstDot + 1);
    QJsonObject claims =
        QJsonDocument::fromJson(QByteArray::fromBase64(QByteArray::fromStdString(token.substr(
                                                           firstDot + 1, secondDot - firstDot - 1)),
                                                       QByteArray::Base64UrlEncoding))
            .object();
    claims.insert("company_code", "B");
    // The first piece keeps its dot and the last one starts with its own, so no dots are added.
    // Tokens use base64url without padding, hence OmitTrailingEquals. Header and signature stay as
    // issued, and the signature no longer fits the changed claims.
    const std::string forged = token.substr(0, firstDot + 1) +
                               QJsonDocument(claims)
                                   .toJson(QJsonDocument::Compact)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
                                   .toStdString() +
                               token.substr(secondDot);
    api().setAccessToken(forged);
    const HttpResult refused = api().get("/rest/v1/clients");
    EXPECT_EQ(refused.status, 401);
    EXPECT_EQ(refused.object().value("code").toString(), "PGRST301");
}

} // namespace
