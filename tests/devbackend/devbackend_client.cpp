// Test client of the backend stand-in.
#include "devbackend/devbackend_client.h"

#include <QJsonDocument>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <map>

namespace devbackend_testing {

// Reads KEY=value lines into a map and copies the known keys into the result. A file that cannot
// be opened yields no lines and so ends in the same failure as a missing URL. Callers must check
// for nullopt before using the result.
std::optional<DevBackendEnv> DevBackendEnv::load()
{
    const char *override = std::getenv("VANTORO_DEVBACKEND_ENV_FILE");
    // A variable that is set but empty counts as unset; the path compiled in through the macro of
    // the same name is then used.
    const std::string path =
        override != nullptr && *override != '\0' ? override : VANTORO_DEVBACKEND_ENV_FILE;
    std::ifstream in(path);
    std::map<std::string, std::string> values;
    for (std::string line; std::getline(in, line);) {
        // Splits at the first '=', so "K=a=b" gives key K and value "a=b". Lines without '=' are
        // skipped, and a repeated key keeps its last value.
        const auto equals = line.find('=');
        if (equals != std::string::npos) {
            values[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    if (values["VANTORO_BACKEND_URL"].empty()) {
        ADD_FAILURE() << "backend stand-in not running: no VANTORO_BACKEND_URL in " << path
                      << " (the ctest fixture 'devbackend' starts it)";
        return std::nullopt;
    }
    DevBackendEnv env;
    env.url = values["VANTORO_BACKEND_URL"];
    // The port must be present and numeric, since std::stoi throws otherwise. A missing process id
    // becomes 0 through std::atoi.
    env.port = std::stoi(values["VANTORO_DEVBACKEND_PORT"]);
    env.publishableKey = values["VANTORO_BACKEND_PUBLISHABLE_KEY"];
    env.operatorEmail = values["VANTORO_OPERATOR_EMAIL"];
    env.operatorPassword = values["VANTORO_DEVBACKEND_OPERATOR_PASSWORD"];
    env.controlEnabled = values["VANTORO_DEVBACKEND_CONTROL"] == "1";
    env.serverPid = std::atoi(values["VANTORO_DEVBACKEND_PID"].c_str());
    env.mapTileToken = values["VANTORO_MAPBOX_ACCESS_TOKEN"];
    return env;
}

// Wraps the body in brackets so that a bare value can be parsed as a document: true becomes
// [true], and element 0 is the answer. An empty body gives an empty array and, like malformed
// JSON, ends as a null value.
QJsonValue HttpResult::json() const
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString("[" + body + "]"));
    return document.isArray() && !document.array().isEmpty() ? document.array().at(0) : QJsonValue();
}

// The reverse of HttpResult::json(): the value is written as a one-element array and the outer
// brackets are cut off, so true goes through [true] and comes out as true.
std::string compactJson(const QJsonValue &value)
{
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2).toStdString();
}

DevBackendClient::DevBackendClient(DevBackendEnv env) : m_env(std::move(env)) {}

// All requests of this class end here. Each call opens its own httplib client, so no connection
// state carries over from one request to the next; the access token is the only thing a sign-in
// changes.
HttpResult DevBackendClient::send(const std::string &method, const std::string &path, const std::string &body,
                                  const httplib::Headers &extraHeaders, bool withApiKey)
{
    httplib::Client client("127.0.0.1", m_env.port);
    // Callers pass paths that are already encoded, so the library must send them unchanged.
    client.set_url_encode(false);
    // Must stay longer than any delay a test injects, or the delayed answer would be reported as
    // not delivered.
    client.set_read_timeout(60, 0);
    httplib::Request request;
    request.method = method;
    request.path = path;
    request.headers = extraHeaders;
    // These are added to extraHeaders and do not replace entries of the same name there. Control
    // calls and signed URLs pass false and go out without credentials.
    if (withApiKey) {
        request.headers.emplace("apikey", m_env.publishableKey);
        request.headers.emplace("Authorization",
                                "Bearer " + (m_accessToken.empty() ? m_env.publishableKey : m_accessToken));
    }
    if (method != "GET") {
        request.body = body;
        // Keeps a type the caller chose, such as the octet-stream of sendUrl(); other requests
        // with a body default to JSON.
        if (request.headers.find("Content-Type") == request.headers.end()) {
            request.headers.emplace("Content-Type", "application/json");
        }
    }
    HttpResult result;
    const httplib::Result answer = client.send(request);
    // Any HTTP answer counts as delivered, 4xx and 5xx included. Without one, status stays 0.
    if (answer) {
        result.delivered = true;
        result.status = answer->status;
        result.body = answer->body;
        result.headers = answer->headers;
    } else {
        // Why no answer came, for the failure messages of tests.
        result.body = httplib::to_string(answer.error());
    }
    return result;
}

HttpResult DevBackendClient::get(const std::string &path, const httplib::Headers &headers)
{
    return send("GET", path, {}, headers);
}

HttpResult DevBackendClient::post(const std::string &path, const QJsonValue &body,
                                  const httplib::Headers &headers)
{
    return send("POST", path, compactJson(body), headers);
}

HttpResult DevBackendClient::patch(const std::string &path, const QJsonValue &body,
                                   const httplib::Headers &headers)
{
    return send("PATCH", path, compactJson(body), headers);
}

HttpResult DevBackendClient::del(const std::string &path, const httplib::Headers &headers)
{
    return send("DELETE", path, {}, headers);
}

// Strips the base URL and sends the rest, path and query, without key or token, so the signature
// in the URL has to suffice. A URL with another base fails the test and returns an undelivered
// result.
HttpResult DevBackendClient::sendUrl(const std::string &method, const std::string &url,
                                     const std::string &body)
{
    if (url.rfind(m_env.url, 0) != 0) {
        ADD_FAILURE() << "URL outside the stand-in: " << url;
        return {};
    }
    return send(method, url.substr(m_env.url.size()), body, {{"Content-Type", "application/octet-stream"}},
                false);
}

HttpResult DevBackendClient::provision(const std::string &email, const std::string &password,
                                       const std::optional<std::string> &companyCode)
{
    QJsonObject body{{"email", QString::fromStdString(email)},
                     {"password", QString::fromStdString(password)}};
    // Without a company the key is left out altogether, as in the operator's sign-in.
    if (companyCode) {
        body.insert("companyCode", QString::fromStdString(*companyCode));
    }
    return post("/functions/v1/provision-user", body);
}

HttpResult DevBackendClient::passwordSignIn(const std::string &authEmail, const std::string &password)
{
    return post("/auth/v1/token?grant_type=password",
                QJsonObject{{"email", QString::fromStdString(authEmail)},
                            {"password", QString::fromStdString(password)}});
}

// Provisioning answers with an authEmail, and that address, not the one passed in, goes into the
// password sign-in with the same password.
std::string DevBackendClient::signIn(const std::string &email, const std::string &password,
                                     const std::optional<std::string> &companyCode)
{
    // Cleared first so that both requests go out with the publishable key, and a failed sign-in
    // leaves the client signed out instead of on its old session.
    m_accessToken.clear();
    const HttpResult provisioned = provision(email, password, companyCode);
    if (provisioned.status != 200) {
        return {};
    }
    const HttpResult session =
        passwordSignIn(provisioned.object().value("authEmail").toString().toStdString(), password);
    // A refused sign-in has no access_token, so the stored token ends up empty.
    m_accessToken = session.object().value("access_token").toString().toStdString();
    return m_accessToken;
}

std::string DevBackendClient::signInOperator()
{
    return signIn(m_env.operatorEmail, m_env.operatorPassword, std::nullopt);
}

// Only this client's token is cleared. Other clients keep sending theirs and must sign in again.
void DevBackendClient::reset()
{
    const HttpResult result = send("POST", "/__control/reset", "{}", {}, false);
    ASSERT_EQ(result.status, 204) << "control endpoint unavailable: " << result.body;
    m_accessToken.clear();
}

// A failed assertion returns from this method only; the calling test runs on unless it checks for
// fatal failures.
void DevBackendClient::injectFault(const QJsonObject &rule)
{
    const HttpResult result = send("POST", "/__control/faults", compactJson(rule), {}, false);
    ASSERT_EQ(result.status, 204) << result.body;
}

// Asserts nothing itself: an answer that is not the expected object yields an empty array, so
// tests should check the size before indexing.
QJsonArray DevBackendClient::requestLog()
{
    return send("GET", "/__control/requests", {}, {}, false).object().value("requests").toArray();
}

void DevBackendClient::advanceClock(long long seconds)
{
    const HttpResult result =
        send("POST", "/__control/clock",
             compactJson(QJsonObject{{"advanceSeconds", static_cast<qint64>(seconds)}}), {}, false);
    ASSERT_EQ(result.status, 200) << result.body;
}

} // namespace devbackend_testing
