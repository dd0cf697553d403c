// Test access to the running backend stand-in (the ctest fixture
// "devbackend"): where it runs, plain HTTP calls with the publishable key and
// an optional access token, sign-in helpers, and the test-only control
// endpoint (reset, fault injection, request log, clock).
//
// A test binary that needs the stand-in is declared with
// vantoro_add_test(<name> DEVBACKEND SOURCES ... ) and links this library.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <httplib.h>
#include <optional>
#include <string>

namespace devbackend_testing {

// The values devbackend-ctl.sh wrote to <state-dir>/env. The file is the one
// named by the environment variable VANTORO_DEVBACKEND_ENV_FILE, else the
// fixture's file in the build tree.
struct DevBackendEnv {
    std::string url; // VANTORO_BACKEND_URL, e.g. http://127.0.0.1:41234
    int port = 0;
    std::string publishableKey;
    std::string operatorEmail;
    std::string operatorPassword;
    bool controlEnabled = false;
    int serverPid = 0; // VANTORO_DEVBACKEND_PID, the server process
    std::string mapTileToken; // VANTORO_MAPBOX_ACCESS_TOKEN, accepted by the tile path

    // Fails the calling test (and returns nullopt) when the stand-in is not running.
    static std::optional<DevBackendEnv> load();
};

struct HttpResult {
    bool delivered = false; // false: no complete answer (connection refused or dropped; body: why)
    int status = 0;
    std::string body;
    httplib::Headers headers;

    QJsonValue json() const;
    QJsonObject object() const { return json().toObject(); }
    QJsonArray array() const { return json().toArray(); }
};

class DevBackendClient {
public:
    explicit DevBackendClient(DevBackendEnv env);

    const DevBackendEnv &env() const { return m_env; }

    // Token sent as bearer; empty sends the publishable key (signed out).
    void setAccessToken(std::string token) { m_accessToken = std::move(token); }
    const std::string &accessToken() const { return m_accessToken; }

    // path includes the query string, already encoded.
    HttpResult send(const std::string &method, const std::string &path, const std::string &body = {},
                    const httplib::Headers &extraHeaders = {}, bool withApiKey = true);
    HttpResult get(const std::string &path, const httplib::Headers &headers = {});
    HttpResult post(const std::string &path, const QJsonValue &body, const httplib::Headers &headers = {});
    HttpResult patch(const std::string &path, const QJsonValue &body, const httplib::Headers &headers = {});
    HttpResult del(const std::string &path, const httplib::Headers &headers = {});
    // An absolute URL handed out by the stand-in (signed transfer URLs).
    HttpResult sendUrl(const std::string &method, const std::string &url, const std::string &body = {});

    HttpResult provision(const std::string &email, const std::string &password,
                         const std::optional<std::string> &companyCode);
    HttpResult passwordSignIn(const std::string &authEmail, const std::string &password);
    // provision-user then password sign-in; sets and returns the access token
    // (empty when either step failed).
    std::string signIn(const std::string &email, const std::string &password,
                       const std::optional<std::string> &companyCode);
    std::string signInOperator();

    // Control endpoint.
    void reset();
    void injectFault(const QJsonObject &rule);
    QJsonArray requestLog();
    void advanceClock(long long seconds);

private:
    DevBackendEnv m_env;
    std::string m_accessToken;
};

std::string compactJson(const QJsonValue &value);

} // namespace devbackend_testing
