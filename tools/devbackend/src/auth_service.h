// Accounts of the stand-in: password and refresh-token sign-in, sign-out,
// the current user, the reading of access tokens on every request, and the
// "provision-user" function that creates or refreshes an account from the
// credentials a company's synced rows (or the operator settings) hold.
// Failed sign-ins (provision-user and the password grant) are counted per
// e-mail and per client address; past the limit both answer 429. An account
// whose synced row no longer holds the credentials it was verified with
// (auth.account_is_valid) can neither sign in nor refresh its session.
#pragma once

#include "caller.h"
#include "database.h"
#include "http_reply.h"
#include "rate_limiter.h"
#include "server_clock.h"
#include "settings.h"
#include "token_signer.h"

#include <httplib.h>

namespace devbackend {

class AuthService {
public:
    AuthService(Database &database, const Settings &settings, const ServerClock &clock);

    CallerResolution resolveCaller(const httplib::Request &request);

    // request.body holds the JSON body; request.remote_addr is the client address.
    HttpReply token(const httplib::Request &request);         // POST /auth/v1/token?grant_type=...
    HttpReply logout(const httplib::Request &request);        // POST /auth/v1/logout
    HttpReply user(const httplib::Request &request);          // GET /auth/v1/user
    HttpReply provisionUser(const httplib::Request &request); // POST /functions/v1/provision-user

    void resetState();

    // The account e-mail of a login within a company: the company code
    // (lower case, other characters %-escaped) and a dot before the login
    // e-mail, so logins of different companies never share an account.
    static std::string accountEmail(const std::string &companyCode, const std::string &loginEmail);

private:
    struct Verified {
        std::string appRole;
        std::optional<std::string> sourceSecret;
        std::optional<std::string> subjectId; // the synced row that holds the credentials
    };
    std::optional<Verified> verifyOperator(const std::string &email, const std::string &password);
    std::optional<Verified> verifyCompanyLogin(const std::string &companyCode, const std::string &email,
                                               const std::string &password);

    HttpReply passwordGrant(const QJsonObject &body, const std::string &address);
    HttpReply refreshGrant(const QJsonObject &body);
    HttpReply openSession(PgConnection &connection, const std::string &userId, const std::string &sessionId);
    QJsonObject userJson(PgConnection &connection, const std::string &userId);

    Database &m_database;
    const Settings &m_settings;
    const ServerClock &m_clock;
    TokenSigner m_signer;
    // Whether either key is limited, and counting a failure under both.
    bool signInLimited(const std::string &emailKey, const std::string &address);
    void recordSignInFailure(const std::string &emailKey, const std::string &address);

    RateLimiter m_emailFailures;
    RateLimiter m_addressFailures;
};

} // namespace devbackend
