// Sign-in, sessions and account provisioning of the stand-in.
#include "auth_service.h"

#include "ascii.h"
#include "core/utils/password_hash.h"
#include "crypto.h"

#include <QJsonDocument>
#include <algorithm>

namespace devbackend {

namespace {

// Strips blanks, tabs and line ends from both ends and lower-cases A-Z, so one login typed in
// different ways gives the same lookup and rate-limit key. For "  A@B " the first kept index is 2
// and the last is 4, which makes a length of 3 and the result "a@b".
std::string lowerTrimmed(std::string text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    // Text that is empty or all blanks has no first character to keep, and substr would throw on
    // npos. The empty result lets callers treat such a field as not filled in.
    if (first == std::string::npos) {
        return {};
    }
    return ascii::lower(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

// Goes through lowerTrimmed for its trimming. The letters lowered there are raised again and other
// bytes pass through both steps unchanged, so " acme1 " becomes "ACME1".
std::string upperTrimmed(std::string text)
{
    return ascii::upper(lowerTrimmed(std::move(text)));
}

// The database holds this digest and not the token itself. It has no salt, so the same token gives
// the same text each time and refreshGrant can find the row by equality. The input is 32 random
// bytes, which is why a slow password hash is not needed here.
std::string refreshTokenHash(const std::string &token)
{
    return crypto::toHex(crypto::sha256(token));
}

// Stored passwords are in the program's own form, so the program's hashing
// reads and writes them here too.
bool passwordMatches(const std::string &password, const std::string &stored)
{
    return PasswordHash::verify(QString::fromStdString(password), QString::fromStdString(stored));
}

bool looksHashed(const std::string &text)
{
    return PasswordHash::looksHashed(QString::fromStdString(text));
}

// Verifying against this when no account matches keeps the answer time of an
// unknown e-mail close to that of a wrong password.
const std::string &decoyHash()
{
    // Hashed once, on the first call; the initialisation of a local static is thread-safe, and
    // later calls cost nothing beyond the verification done against it.
    static const std::string hash = PasswordHash::hash(QStringLiteral("decoy")).toStdString();
    return hash;
}

} // namespace

AuthService::AuthService(Database &database, const Settings &settings, const ServerClock &clock)
    : m_database(database), m_settings(settings), m_clock(clock), m_signer(settings.signingKey),
      m_emailFailures(settings.provisionMaxFailures, settings.provisionWindowSeconds),
      m_addressFailures(settings.addressMaxFailures, settings.provisionWindowSeconds)
{
}

// Only reads the two limiters, so a caller that refuses a sign-in must count it with
// recordSignInFailure. One limited key is enough: the address key covers one client trying many
// e-mails, the e-mail key covers many clients trying one login.
bool AuthService::signInLimited(const std::string &emailKey, const std::string &address)
{
    const std::int64_t now = m_clock.nowSeconds();
    return m_emailFailures.isLimited(emailKey, now) || m_addressFailures.isLimited(address, now);
}

// Must get the same e-mail key that was passed to signInLimited, or the failures pile up under a
// key that is not checked.
void AuthService::recordSignInFailure(const std::string &emailKey, const std::string &address)
{
    const std::int64_t now = m_clock.nowSeconds();
    m_emailFailures.recordFailure(emailKey, now);
    m_addressFailures.recordFailure(address, now);
}

// Only A-Z, digits, '-' and '_' have a form of their own; every other byte, lower-case letters
// included, becomes '%' and two hex digits. "AB 1" gives the prefix "ab%201". A dot in the code is
// escaped too, so the first dot of the result is the separator, and two different codes cannot
// produce the same prefix.
std::string AuthService::accountEmail(const std::string &companyCode, const std::string &loginEmail)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string prefix;
    for (unsigned char c : companyCode) {
        if (c >= 'A' && c <= 'Z') {
            prefix += ascii::toLower(static_cast<char>(c));
        } else if ((c >= '0' && c <= '9') || c == '-' || c == '_') {
            prefix += static_cast<char>(c);
        } else {
            prefix += '%';
            // The loop variable is an unsigned char, so the shift gives 0 to 15 even for bytes of
            // 0x80 and above; a signed char could index before the table. A blank, 0x20, gives '2'
            // and then '0'.
            prefix += digits[c >> 4];
            prefix += digits[c & 0x0f];
        }
    }
    return prefix + "." + loginEmail;
}

// A valid signature is not enough to be signed in: the session is looked up in the database on
// each call as well, so a revoked session is refused before its access token expires. No header,
// or the publishable key as the token, leaves the caller Anonymous, which is not an error.
CallerResolution AuthService::resolveCaller(const httplib::Request &request)
{
    CallerResolution resolution;
    const std::string header = request.get_header_value("Authorization");
    if (header.empty()) {
        return resolution;
    }
    // The seven characters are the scheme and its separator. "Bearer " is trimmed and lowered to
    // "bearer", whereas "BearerX" keeps its last letter and is refused. The size is tested first
    // because the token is cut at position 7.
    if (header.size() < 7 || lowerTrimmed(header.substr(0, 7)) != "bearer") {
        resolution.state = CallerResolution::State::Invalid;
        resolution.reason = "Authorization header is not a bearer token";
        return resolution;
    }
    const std::string token = header.substr(7);
    if (token == m_settings.publishableKey) {
        return resolution;
    }
    // Set before the checks, so each early return below refuses the request; only the last step
    // turns the state into SignedIn.
    resolution.state = CallerResolution::State::Invalid;
    const TokenSigner::Verified verified = m_signer.verify(token, m_clock.nowSeconds());
    if (!verified.claims) {
        resolution.reason =
            verified.failure == TokenSigner::Failure::Expired ? "JWT expired" : "JWT could not be verified";
        return resolution;
    }
    const QJsonObject &claims = *verified.claims;
    Caller caller{
        claims.value("sub").toString().toStdString(), claims.value("session_id").toString().toStdString(),
        claims.value("email").toString().toStdString(), claims.value("company_code").toString().toStdString(),
        claims.value("app_role").toString().toStdString()};
    // The role is the account's as it is now (a new provisioning may have
    // changed it since the token was issued).
    const PgResult session = m_database.connection().exec(
        "SELECT u.app_role, u.app_role NOT IN ('technician', 'client') OR auth.account_is_valid(u.id)"
        " FROM auth.sessions s JOIN auth.users u ON u.id = s.user_id"
        " WHERE s.id = $1::uuid AND s.user_id = $2::uuid AND s.revoked_at IS NULL AND u.company_code = $3",
        {caller.sessionId, caller.userId, caller.companyCode});
    // No row covers several cases at once: the session is unknown, belongs to another user or was
    // revoked, or the account's company differs from the one in the token.
    if (session.rows() == 0) {
        resolution.reason = "JWT session has ended";
        return resolution;
    }
    caller.appRole = session.value(0, 0);
    // The query gives true at once for roles other than technician and client; only those two
    // depend on auth.account_is_valid. PostgreSQL writes a true boolean as "t".
    caller.mayAct = session.value(0, 1) == "t";
    resolution.state = CallerResolution::State::SignedIn;
    resolution.caller = std::move(caller);
    return resolution;
}

// The grant type comes from the query string and the credentials from the JSON body. The body is
// checked first, so an unreadable one is reported as invalid_request whatever the grant type is.
HttpReply AuthService::token(const httplib::Request &request)
{
    const auto body = parseJsonObject(request.body);
    if (!body) {
        return authErrorReply(400, "invalid_request", "The request body must be a JSON object");
    }
    const std::string grantType = queryValue(queryParams(request.target), "grant_type");
    if (grantType == "password") {
        return passwordGrant(*body, request.remote_addr);
    }
    if (grantType == "refresh_token") {
        return refreshGrant(*body);
    }
    return authErrorReply(400, "unsupported_grant_type", "grant_type must be password or refresh_token");
}

// Checks the limits before any password hashing, so a limited request is answered cheaply and is
// not counted as another failure. An unknown e-mail, a wrong password and an account that is no
// longer valid get the same answer, which does not tell the client which it was.
HttpReply AuthService::passwordGrant(const QJsonObject &body, const std::string &address)
{
    const std::string email = lowerTrimmed(stringField(body, "email"));
    const std::string password = stringField(body, "password");
    // The account e-mails are counted apart from the login e-mails of
    // provision-user, so neither endpoint lends the other attempts.
    const std::string emailKey = "account:" + email;
    if (signInLimited(emailKey, address)) {
        return authErrorReply(429, "over_request_rate_limit", "Too many failed sign-in attempts");
    }
    PgConnection &connection = m_database.connection();
    const PgResult account = connection.exec(
        "SELECT id, encrypted_password, auth.account_is_valid(id) FROM auth.users WHERE email = $1", {email});
    const bool found = account.rows() == 1;
    // Runs before the decision below and whether or not the account exists, because skipping it
    // for an unknown e-mail would make that answer noticeably faster.
    const bool verified = passwordMatches(password, found ? account.value(0, 1) : decoyHash());
    // The order matters: with no account there is no row 0, so !found has to stop the evaluation
    // before the validity column is read.
    if (!found || !verified || account.value(0, 2) != "t") {
        recordSignInFailure(emailKey, address);
        return authErrorReply(400, "invalid_grant", "Invalid login credentials");
    }
    const std::string userId = account.value(0, 0);
    return m_database.transaction([&](PgConnection &tx) {
        const PgResult session =
            tx.exec("INSERT INTO auth.sessions (user_id) VALUES ($1::uuid) RETURNING id", {userId});
        // Comes before openSession, which reads the account back in the same transaction, so the
        // user object in the reply already carries the new last_sign_in_at.
        tx.exec("UPDATE auth.users SET last_sign_in_at = now() WHERE id = $1::uuid", {userId});
        return openSession(tx, userId, session.value(0, 0));
    });
}

// Trades a refresh token for a new token pair within the same session. Each token works once: it
// is marked as used here and openSession stores its successor.
HttpReply AuthService::refreshGrant(const QJsonObject &body)
{
    const std::string token = stringField(body, "refresh_token");
    if (token.empty()) {
        return authErrorReply(400, "invalid_request", "refresh_token is required");
    }
    const std::string tokenHash = refreshTokenHash(token);
    return m_database.transaction([&](PgConnection &tx) {
        // FOR UPDATE locks the token row and its session row until the transaction ends, so two
        // simultaneous requests with the same token cannot both find it unused and both receive a
        // successor.
        const PgResult found =
            tx.exec("SELECT r.session_id, r.used_at IS NOT NULL, s.revoked_at IS NOT NULL, s.user_id "
                    "FROM auth.refresh_tokens r JOIN auth.sessions s ON s.id = r.session_id "
                    "WHERE r.token_hash = $1 FOR UPDATE OF r, s",
                    {tokenHash});
        if (found.rows() == 0) {
            return authErrorReply(400, "invalid_grant", "Invalid Refresh Token: Refresh Token Not Found");
        }
        const std::string sessionId = found.value(0, 0);
        // Tested before the used flag, so a spent token of a session that has already ended is
        // reported as ended and the session is not revoked a second time.
        if (found.value(0, 2) == "t") {
            return authErrorReply(400, "invalid_grant", "Invalid Refresh Token: Session Ended");
        }
        if (found.value(0, 1) == "t") {
            // A second use of a spent token means it leaked: end the session.
            tx.exec("UPDATE auth.sessions SET revoked_at = now() WHERE id = $1::uuid", {sessionId});
            return authErrorReply(400, "invalid_grant", "Invalid Refresh Token: Already Used");
        }
        if (tx.exec("SELECT auth.account_is_valid($1::uuid)", {found.value(0, 3)}).value(0, 0) != "t") {
            // Deactivated, or its password changed: it signs in again or not at all.
            return authErrorReply(400, "invalid_grant", "Invalid Refresh Token: Account No Longer Valid");
        }
        // Reached only after all the checks have passed, so a refusal for an invalid account does
        // not use up the token.
        tx.exec("UPDATE auth.refresh_tokens SET used_at = now() WHERE token_hash = $1", {tokenHash});
        return openSession(tx, found.value(0, 3), sessionId);
    });
}

// The common end of both grants. It must run in the caller's transaction: the session row of a
// password sign-in is not committed yet when the refresh token that refers to it is inserted. The
// plain refresh token exists only in the reply, so a client that loses it has to sign in again.
HttpReply AuthService::openSession(PgConnection &connection, const std::string &userId,
                                   const std::string &sessionId)
{
    const QJsonObject user = userJson(connection, userId);
    const QJsonObject metadata = user.value("app_metadata").toObject();
    const std::string refreshToken = crypto::base64UrlEncode(crypto::randomBytes(32));
    connection.exec("INSERT INTO auth.refresh_tokens (token_hash, session_id) VALUES ($1, $2::uuid)",
                    {refreshTokenHash(refreshToken), sessionId});
    const std::int64_t now = m_clock.nowSeconds();
    // Uses the same clock that resolveCaller passes to the signer, so issue and expiry agree. With
    // a lifetime of 3600 and a clock at 1000, both the exp claim and expires_at are 4600.
    const std::int64_t expiresAt = now + m_settings.accessTokenTtlSeconds;
    const QJsonObject claims{{"sub", QString::fromStdString(userId)},
                             {"email", user.value("email")},
                             {"role", "authenticated"},
                             {"aud", "authenticated"},
                             {"session_id", QString::fromStdString(sessionId)},
                             {"company_code", metadata.value("company_code")},
                             {"app_role", metadata.value("app_role")},
                             {"iat", static_cast<qint64>(now)},
                             {"exp", static_cast<qint64>(expiresAt)}};
    return jsonReply(200, QJsonObject{{"access_token", QString::fromStdString(m_signer.sign(claims))},
                                      {"token_type", "bearer"},
                                      {"expires_in", m_settings.accessTokenTtlSeconds},
                                      {"expires_at", static_cast<qint64>(expiresAt)},
                                      {"refresh_token", QString::fromStdString(refreshToken)},
                                      {"user", user}});
}

// PostgreSQL builds the whole object as JSON text, timestamps included, and it is only parsed
// here. openSession takes the company code and role claims from its app_metadata, so those keys
// must keep their names.
QJsonObject AuthService::userJson(PgConnection &connection, const std::string &userId)
{
    const PgResult row = connection.exec(
        "SELECT json_build_object('id', id, 'aud', 'authenticated', 'role', 'authenticated', 'email', email,"
        " 'app_metadata', json_build_object('provider', 'email', 'company_code', company_code, 'app_role', "
        "app_role),"
        " 'user_metadata', '{}'::json, 'created_at', created_at, 'updated_at', updated_at,"
        " 'last_sign_in_at', last_sign_in_at)::text FROM auth.users WHERE id = $1::uuid",
        {userId});
    if (row.rows() == 0) {
        return {};
    }
    return QJsonDocument::fromJson(QByteArray::fromStdString(row.value(0, 0))).object();
}

// Ends only the session named in the token; other sessions of the same account go on. Afterwards
// resolveCaller refuses the access token and refreshGrant refuses the session's refresh tokens.
HttpReply AuthService::logout(const httplib::Request &request)
{
    const CallerResolution resolution = resolveCaller(request);
    if (!resolution.signedIn()) {
        return authErrorReply(401, "invalid_token",
                              resolution.reason.empty() ? "Not signed in" : resolution.reason);
    }
    m_database.connection().exec("UPDATE auth.sessions SET revoked_at = now() WHERE id = $1::uuid",
                                 {resolution.caller->sessionId});
    return emptyReply(204);
}

HttpReply AuthService::user(const httplib::Request &request)
{
    const CallerResolution resolution = resolveCaller(request);
    if (!resolution.signedIn()) {
        return authErrorReply(401, "invalid_token",
                              resolution.reason.empty() ? "Not signed in" : resolution.reason);
    }
    return jsonReply(200, userJson(m_database.connection(), resolution.caller->userId));
}

std::optional<AuthService::Verified> AuthService::verifyOperator(const std::string &email,
                                                                 const std::string &password)
{
    // The given e-mail is already trimmed and lowered by provisionUser, so the configured one has
    // to be brought to the same form before comparing. The result of the decoy check is dropped on
    // purpose; only its duration counts.
    if (email != lowerTrimmed(m_settings.operatorEmail)) {
        passwordMatches(password, decoyHash());
        return std::nullopt;
    }
    // Once the operator has stored a password hash in the cloud, that hash
    // decides; before, the password configured for the stand-in does.
    const PgResult stored = m_database.connection().exec(
        "SELECT password_hash FROM public.super_admin_settings WHERE slug = 'SUPERADMIN'");
    const std::string hash = stored.rows() == 1 ? stored.value(0, 0) : std::string();
    // From here the stored hash has the last word: a mismatch returns at once and does not fall
    // back to the configured password.
    if (looksHashed(hash)) {
        if (passwordMatches(password, hash)) {
            return Verified{"superAdmin", hash, std::nullopt};
        }
        return std::nullopt;
    }
    // Both sides are hashed first so that the comparison works on digests of equal length, and its
    // duration depends neither on the length of the password nor on how much of it matches.
    if (crypto::constantTimeEquals(crypto::sha256(password), crypto::sha256(m_settings.operatorPassword))) {
        return Verified{"superAdmin", std::nullopt, std::nullopt};
    }
    return std::nullopt;
}

// Expects the code in upper case and the e-mail in lower case, as provisionUser prepares them. One
// e-mail may occur in several of the tables, so a password that fails on one row is still tried on
// the next, and the matching row decides the role.
std::optional<AuthService::Verified> AuthService::verifyCompanyLogin(const std::string &companyCode,
                                                                     const std::string &email,
                                                                     const std::string &password)
{
    // The same order as the program's own sign-in: the office administrator,
    // active technicians, clients.
    const PgResult candidates = m_database.connection().exec(
        "SELECT 'office', admin_password, id FROM public.company_licenses"
        " WHERE company_code = $1 AND lower(btrim(admin_email)) = $2 "
        "UNION ALL SELECT 'technician', login_password, id FROM public.technicians"
        " WHERE company_code = $1 AND lower(login_email) = $2 AND is_active "
        "UNION ALL SELECT 'client', login_password, id FROM public.clients"
        " WHERE company_code = $1 AND lower(login_email) = $2",
        {companyCode, email});
    bool tried = false;
    for (int row = 0; row < candidates.rows(); ++row) {
        const auto stored = candidates.optionalValue(row, 1);
        // Rows with no password, or with text that is not in the hashed form, cannot be signed in
        // to and do not count as tried.
        if (!stored || !looksHashed(*stored)) {
            continue;
        }
        tried = true;
        if (passwordMatches(password, *stored)) {
            return Verified{candidates.value(row, 0), *stored, candidates.value(row, 2)};
        }
    }
    if (!tried) {
        passwordMatches(password, decoyHash());
    }
    return std::nullopt;
}

// Verifies the credentials against the synced rows or the operator settings, then writes the
// account that passwordGrant reads. The client signs in with the returned authEmail, not with the
// e-mail it sent.
HttpReply AuthService::provisionUser(const httplib::Request &request)
{
    const auto body = parseJsonObject(request.body);
    if (!body || !body->value("email").isString() || !body->value("password").isString()) {
        return functionErrorReply(400, "invalid_request");
    }
    const std::string email = lowerTrimmed(stringField(*body, "email"));
    const std::string password = stringField(*body, "password");
    const std::string companyCode = upperTrimmed(stringField(*body, "companyCode"));
    if (email.empty()) {
        return functionErrorReply(400, "invalid_request");
    }
    if (signInLimited(email, request.remote_addr)) {
        return functionErrorReply(429, "rate_limited");
    }

    // Stays empty for the reserved company codes, which are therefore refused and counted just
    // like a wrong password.
    std::optional<Verified> verified;
    if (companyCode.empty()) {
        verified = verifyOperator(email, password);
    } else if (companyCode != kOperatorCompanyCode && companyCode != kPlatformCompanyCode) {
        // The reserved codes name no company whose users could sign in.
        verified = verifyCompanyLogin(companyCode, email, password);
    }
    if (!verified) {
        recordSignInFailure(email, request.remote_addr);
        return functionErrorReply(401, "invalid_credentials");
    }

    // An operator sends no company code, so the account is filed under the reserved one:
    // "ops@example" becomes "superadmin.ops@example".
    const std::string accountCompany = companyCode.empty() ? std::string(kOperatorCompanyCode) : companyCode;
    const std::string authEmail = accountEmail(accountCompany, email);
    // Provisioning the same login again updates the existing row and leaves its id alone, so
    // sessions that refer to the account stay attached to it. The source secret and subject id
    // record which credentials were verified.
    m_database.connection().exec(
        "INSERT INTO auth.users (email, encrypted_password, company_code, login_email, app_role, "
        "source_secret, subject_id)"
        " VALUES ($1, $2, $3, $4, $5, $6, $7::bigint)"
        " ON CONFLICT (company_code, login_email) DO UPDATE SET email = EXCLUDED.email,"
        " encrypted_password = EXCLUDED.encrypted_password, app_role = EXCLUDED.app_role,"
        " source_secret = EXCLUDED.source_secret, subject_id = EXCLUDED.subject_id, updated_at = now()",
        {authEmail, PasswordHash::hash(QString::fromStdString(password)).toStdString(), accountCompany, email,
         verified->appRole, verified->sourceSecret, verified->subjectId});
    return jsonReply(200, QJsonObject{{"authEmail", QString::fromStdString(authEmail)}});
}

// Forgets the counted failures only; accounts, sessions and tokens live in the database and are
// not touched.
void AuthService::resetState()
{
    m_emailFailures.clear();
    m_addressFailures.clear();
}

} // namespace devbackend
