#include "core/cloud/backend_client.h"

#include "core/cloud/json_answer.h"

#include "platform/clock.h"
#include "platform/credential_store.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QtConcurrent>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>
#include <stdexcept>

namespace {

const QByteArray kJson = "application/json";
const QByteArray kSingleObject = "application/vnd.pgrst.object+json";

QByteArray encodeJson(const QJsonValue &value)
{
    if (value.isArray()) {
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    }
    if (value.isObject()) {
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    }
    // A bare scalar: QJsonDocument only writes objects and arrays.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

QString textOf(const QJsonValue &value)
{
    if (value.isString()) {
        return value.toString();
    }
    if (value.isDouble()) {
        return value.toVariant().toString();
    }
    if (value.isObject() || value.isArray()) {
        return QString::fromUtf8(encodeJson(value));
    }
    return {};
}

QString firstText(const QJsonObject &object, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const QString text = textOf(object.value(QLatin1String(key)));
        if (!text.isEmpty()) {
            return text;
        }
    }
    return {};
}

// A server's error answer. The REST layer answers {code, message, details,
// hint}; the authentication service {error_code | error, msg |
// error_description}; a proxy in between may answer anything.
ServerRefusalError refusalOf(const HttpResponse &response)
{
    const QJsonObject object = decodeJson(response.body).value_or(QJsonValue()).toObject();
    QString code = firstText(object, {"code", "error_code", "error"});
    QString message = firstText(object, {"message", "msg", "error_description"});
    if (object.isEmpty()) {
        message = QString::fromUtf8(response.body.left(200)).trimmed();
    }
    if (message.isEmpty()) {
        message = QStringLiteral("HTTP %1").arg(response.status);
    }
    // An authentication answer carries its HTTP status as a numeric "code";
    // the text code is the useful one then.
    if (object.value(QLatin1String("code")).isDouble()) {
        const QString textCode = firstText(object, {"error_code", "error"});
        code = textCode.isEmpty() ? code : textCode;
    }
    return ServerRefusalError(response.status, code, message, firstText(object, {"details"}),
                              firstText(object, {"hint"}));
}

qint64 nowSecs()
{
    return Clock::instance().nowMs() / 1000;
}

QUrl endpointOf(QUrl url, const QString &path, const QList<QPair<QString, QString>> &parameters = {})
{
    QString basePath = url.path();
    while (basePath.endsWith(QLatin1Char('/'))) {
        basePath.chop(1);
    }
    url.setPath(basePath + path);
    // Every key and value is fully percent-encoded, so characters such as
    // "+", "&" or "=" inside a value reach the server as themselves.
    QStringList pairs;
    for (const auto &[key, value] : parameters) {
        pairs << QString::fromLatin1(QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value));
    }
    url.setQuery(pairs.join(QLatin1Char('&')), QUrl::StrictMode);
    return url;
}

} // namespace

namespace backend_client_detail {

// A token refresh that concurrent calls share; they wait for ended().
class PendingRefresh final : public QObject {
    Q_OBJECT
public:
    bool done = false;
    std::exception_ptr error;

signals:
    void ended();
};

// What the client's tasks share with the client. Each task holds it by a
// shared pointer (the first parameter of every coroutine below), so it lives
// through every suspension however long the client lives.
struct ClientState {
    ClientState(QUrl url, QString key, CredentialStore &credentials, HttpClient *httpClient,
                BackendClient *client)
        : baseUrl(std::move(url)), publishableKey(std::move(key)), store(credentials), http(httpClient),
          owner(client)
    {
    }

    const QUrl baseUrl;
    const QString publishableKey;
    CredentialStore &store;
    // Both become null when the client goes.
    QPointer<HttpClient> http;
    QPointer<BackendClient> owner;
    std::chrono::milliseconds requestTimeout{30000};

    std::optional<AuthSession> session;
    // Changes with every new session state, so a refresh that finishes after
    // a sign-in or sign-out does not overwrite it.
    quint64 generation = 0;
    std::shared_ptr<PendingRefresh> pendingRefresh;
    bool persisting = false;
    bool persistDirty = false;
};

} // namespace backend_client_detail

using backend_client_detail::ClientState;
using backend_client_detail::PendingRefresh;

namespace {

using State = std::shared_ptr<ClientState>;

void announceAuthChange(const ClientState &state)
{
    if (state.owner) {
        emit state.owner->authStateChanged();
    }
}

QCoro::Task<QString> currentBearer(State state);

// Sends a request with the backend headers; bearer defaults to the session's
// (refreshed when due) or the publishable key.
QCoro::Task<HttpResponse> call(State state, HttpRequest request, std::optional<QString> bearer = std::nullopt)
{
    QString token;
    if (bearer) {
        token = *bearer;
    } else {
        token = co_await currentBearer(state);
    }
    const QPointer<HttpClient> http = state->http;
    if (!http) {
        throw NoAnswerError(NoAnswerError::Kind::NetworkFailure, QStringLiteral("backend client closed"));
    }
    request.headers.append({"apikey", state->publishableKey.toUtf8()});
    request.headers.append({"Authorization", "Bearer " + token.toUtf8()});
    // The backend never redirects; following one would carry the credentials elsewhere.
    request.followRedirects = false;
    request.timeout = state->requestTimeout;
    co_return co_await http->send(std::move(request));
}

// call() for a successful answer: an error status throws the server's refusal.
QCoro::Task<HttpResponse> callForSuccess(State state, HttpRequest request)
{
    HttpResponse response = co_await call(std::move(state), std::move(request));
    if (!response.isSuccess()) {
        throw refusalOf(response);
    }
    co_return response;
}

NoAnswerError noJson(const QString &what)
{
    return NoAnswerError(NoAnswerError::Kind::MalformedAnswer, QStringLiteral("answer of %1 is no JSON").arg(what));
}

// call() for an answer in JSON; a body that is no JSON is a malformed-answer
// error.
QCoro::Task<QJsonValue> callForJson(State state, HttpRequest request, QString what)
{
    const HttpResponse response = co_await callForSuccess(std::move(state), std::move(request));
    const auto answer = decodeJson(response.body);
    if (!answer) {
        throw noJson(what);
    }
    co_return *answer;
}

// callForJson() for a table's answer, a list read row by row. A page of rows
// can run to many megabytes, so it is read on a worker thread.
QCoro::Task<JsonAnswer> callForRows(State state, HttpRequest request, QString what)
{
    const HttpResponse response = co_await callForSuccess(std::move(state), std::move(request));
    QFuture<std::optional<JsonAnswer>> decoding = QtConcurrent::run(&decodeJsonAnswer, response.body);
    const std::optional<JsonAnswer> answer = co_await decoding;
    if (!answer) {
        throw noJson(what);
    }
    co_return *answer;
}

QCoro::Task<void> persistSession(State state)
{
    // Writes are serialised and always end with the latest state, whatever
    // order the store finishes overlapping requests in.
    state->persistDirty = true;
    if (state->persisting) {
        co_return;
    }
    state->persisting = true;
    while (state->persistDirty) {
        state->persistDirty = false;
        const std::optional<AuthSession> snapshot = state->session;
        try {
            if (snapshot) {
                co_await state->store.write(BackendClient::kSessionStoreKey,
                                            QString::fromUtf8(encodeJson(snapshot->toStored())));
            } else {
                co_await state->store.remove(BackendClient::kSessionStoreKey);
            }
        } catch (const std::exception &error) {
            // The session still works in memory; it only won't survive a restart.
            qWarning().noquote() << QStringLiteral(
                                        "[Backend] sessione non salvata nell'archivio protetto: %1")
                                        .arg(QString::fromUtf8(error.what()));
        }
    }
    state->persisting = false;
}

QCoro::Task<void> setSession(State state, std::optional<AuthSession> session)
{
    const bool changed = session != state->session;
    state->session = std::move(session);
    ++state->generation;
    if (changed) {
        announceAuthChange(*state);
    }
    co_await persistSession(std::move(state));
}

QCoro::Task<AuthSession> requestToken(State state, QString grantType, QJsonObject body)
{
    HttpRequest request;
    request.verb = "POST";
    request.url = endpointOf(state->baseUrl, QStringLiteral("/auth/v1/token"),
                             {{QStringLiteral("grant_type"), grantType}});
    request.headers = {{"Content-Type", kJson}, {"Accept", kJson}};
    request.body = encodeJson(body);
    // Token requests are made with the publishable key, never with a
    // (possibly expired) access token.
    const QString key = state->publishableKey;
    const HttpResponse response = co_await call(std::move(state), std::move(request), key);
    if (!response.isSuccess()) {
        throw refusalOf(response);
    }
    const auto answer = decodeJson(response.body);
    const auto session = answer ? AuthSession::fromTokenAnswer(answer->toObject(), nowSecs()) : std::nullopt;
    if (!session) {
        throw NoAnswerError(NoAnswerError::Kind::MalformedAnswer,
                            QStringLiteral("token answer without tokens or with a lifetime out of range"));
    }
    co_return *session;
}

QCoro::Task<void> refreshNow(State state)
{
    if (!state->session) {
        co_return;
    }
    const quint64 generation = state->generation;
    const QJsonObject body{{QStringLiteral("refresh_token"), state->session->refreshToken}};
    std::optional<AuthSession> refreshed;
    std::exception_ptr refusal;
    try {
        refreshed = co_await requestToken(state, QStringLiteral("refresh_token"), body);
    } catch (const ServerRefusalError &error) {
        // The server judged the refresh token: it is spent or revoked, and
        // the session cannot be continued. A server fault proves nothing.
        if (error.isServerFault()) {
            throw;
        }
        refusal = std::current_exception();
    }
    if (refusal) {
        if (generation == state->generation) {
            co_await setSession(state, std::nullopt);
        }
        std::rethrow_exception(refusal);
    }
    // A sign-in or sign-out that happened meanwhile decides the state.
    if (generation == state->generation) {
        co_await setSession(state, refreshed);
    }
}

QCoro::Task<void> refreshShared(State state)
{
    if (state->pendingRefresh) {
        const auto pending = state->pendingRefresh;
        while (!pending->done) {
            co_await qCoro(pending.get(), &PendingRefresh::ended);
        }
        if (pending->error) {
            std::rethrow_exception(pending->error);
        }
        co_return;
    }
    const auto pending = std::make_shared<PendingRefresh>();
    state->pendingRefresh = pending;
    try {
        co_await refreshNow(state);
    } catch (...) {
        pending->error = std::current_exception();
    }
    pending->done = true;
    if (state->pendingRefresh == pending) {
        state->pendingRefresh.reset();
    }
    emit pending->ended();
    if (pending->error) {
        std::rethrow_exception(pending->error);
    }
}

QCoro::Task<QString> currentBearer(State state)
{
    if (!state->session) {
        co_return QString(state->publishableKey);
    }
    if (state->session->expiresWithin(nowSecs(), BackendClient::kRefreshMarginSecs)) {
        try {
            co_await refreshShared(state);
        } catch (const ServerRefusalError &error) {
            // A refused refresh token has ended the session (refreshNow
            // dropped it: the request goes out signed out); a server fault
            // keeps it, and the old token serves until it runs out.
            if (error.isServerFault() && state->session && state->session->expiresWithin(nowSecs(), 0)) {
                throw;
            }
        } catch (const NoAnswerError &) {
            // Unreachable now: the old token still serves until it runs out.
            if (!state->session || state->session->expiresWithin(nowSecs(), 0)) {
                throw;
            }
        }
    }
    co_return QString(state->session ? state->session->accessToken : state->publishableKey);
}

QCoro::Task<void> restoreStoredSession(State state)
{
    std::optional<QString> stored;
    try {
        stored = co_await state->store.read(BackendClient::kSessionStoreKey);
    } catch (const std::exception &error) {
        qWarning().noquote() << QStringLiteral("[Backend] sessione salvata non leggibile: %1")
                                    .arg(QString::fromUtf8(error.what()));
        co_return;
    }
    if (!stored) {
        co_return;
    }
    const auto decoded = decodeJson(stored->toUtf8());
    const auto session = decoded ? AuthSession::fromStored(decoded->toObject()) : std::nullopt;
    if (!session) {
        co_await setSession(state, std::nullopt);
        co_return;
    }
    state->session = session;
    ++state->generation;
    announceAuthChange(*state);
    if (state->session && state->session->expiresWithin(nowSecs(), BackendClient::kRefreshMarginSecs)) {
        try {
            co_await refreshShared(state);
        } catch (const BackendError &) {
            // Refused: the session is gone already. No answer: it is kept,
            // and the next request tries the refresh again.
        }
    }
}

HttpRequest rpcRequest(const State &state, const QString &name, const QJsonObject &arguments)
{
    requireIdentifier(name, "procedure");
    HttpRequest request;
    request.verb = "POST";
    request.url = endpointOf(state->baseUrl, QStringLiteral("/rest/v1/rpc/") + name);
    request.headers = {{"Content-Type", kJson}, {"Accept", kJson}};
    request.body = encodeJson(arguments);
    return request;
}

QCoro::Task<QJsonValue> rpcCall(State state, QString name, QJsonObject arguments)
{
    HttpRequest request = rpcRequest(state, name, arguments);
    co_return co_await callForJson(std::move(state), std::move(request), QStringLiteral("procedure ") + name);
}

QCoro::Task<JsonAnswer> rpcRowsCall(State state, QString name, QJsonObject arguments)
{
    HttpRequest request = rpcRequest(state, name, arguments);
    co_return co_await callForRows(std::move(state), std::move(request), QStringLiteral("procedure ") + name);
}

QCoro::Task<FunctionResponse> functionCall(State state, QString name, QJsonValue body)
{
    static const QRegularExpression functionName(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_-]*$"));
    if (!functionName.match(name).hasMatch()) {
        throw std::invalid_argument(QStringLiteral("invalid function name: %1").arg(name).toStdString());
    }
    HttpRequest request;
    request.verb = "POST";
    request.url = endpointOf(state->baseUrl, QStringLiteral("/functions/v1/") + name);
    request.headers = {{"Content-Type", kJson}};
    request.body = encodeJson(body);
    const HttpResponse response = co_await call(std::move(state), std::move(request));
    const QJsonValue data = decodeJson(response.body).value_or(QJsonValue(QString::fromUtf8(response.body)));
    if (!response.isSuccess()) {
        throw FunctionCallError(response.status, data);
    }
    co_return FunctionResponse{response.status, data};
}

QCoro::Task<AuthSession> passwordSignIn(State state, QString email, QString password)
{
    QJsonObject body;
    body.insert(QLatin1String("email"), email);
    body.insert(QLatin1String("password"), password);
    const AuthSession session = co_await requestToken(state, QStringLiteral("password"), body);
    co_await setSession(state, session);
    co_return session;
}

QCoro::Task<AuthSession> refreshNowShared(State state)
{
    if (!state->session) {
        throw std::logic_error("no session to refresh");
    }
    co_await refreshShared(state);
    if (!state->session) {
        throw std::logic_error("the session ended during the refresh");
    }
    co_return AuthSession(*state->session);
}

QCoro::Task<void> endSession(State state)
{
    if (!state->session) {
        co_return;
    }
    const QString accessToken = state->session->accessToken;
    HttpRequest request;
    request.verb = "POST";
    request.url = endpointOf(state->baseUrl, QStringLiteral("/auth/v1/logout"));
    co_await setSession(state, std::nullopt);
    const HttpResponse response = co_await call(std::move(state), std::move(request), accessToken);
    if (!response.isSuccess()) {
        throw refusalOf(response);
    }
}

QCoro::Task<QJsonObject> userOf(State state)
{
    HttpRequest request;
    request.url = endpointOf(state->baseUrl, QStringLiteral("/auth/v1/user"));
    request.headers = {{"Accept", kJson}};
    const QJsonValue answer =
        co_await callForJson(std::move(state), std::move(request), QStringLiteral("user"));
    if (!answer.isObject()) {
        throw NoAnswerError(NoAnswerError::Kind::MalformedAnswer, QStringLiteral("user answer is no object"));
    }
    co_return answer.toObject();
}

} // namespace

BackendClient::BackendClient(QUrl baseUrl, QString publishableKey, CredentialStore &store, QObject *parent)
    : QObject(parent), m_http(new HttpClient(this))
{
    m_state =
        std::make_shared<ClientState>(std::move(baseUrl), std::move(publishableKey), store, m_http, this);
}

BackendClient::~BackendClient()
{
    // No signal may come from a client being destroyed. Deleting the HTTP
    // layer now, while the client is still whole, ends every task that waits
    // for a request (with NoAnswerError); they only reach the shared state.
    m_state->owner.clear();
    delete m_http;
}

QUrl BackendClient::baseUrl() const
{
    return m_state->baseUrl;
}

QString BackendClient::publishableKey() const
{
    return m_state->publishableKey;
}

void BackendClient::setRequestTimeout(std::chrono::milliseconds timeout)
{
    m_state->requestTimeout = timeout;
}

std::optional<AuthSession> BackendClient::currentSession() const
{
    return m_state->session;
}

// The public calls hand the shared state to the coroutines above and keep no
// part of the call on this object.

QCoro::Task<void> BackendClient::restoreSession()
{
    return restoreStoredSession(m_state);
}

TableQuery BackendClient::from(const QString &table)
{
    return TableQuery(this, table);
}

QCoro::Task<JsonAnswer> BackendClient::runTableRequest(QString table, QByteArray verb, QJsonValue body,
                                                       QList<QPair<QString, QString>> parameters,
                                                       QByteArray prefer, bool singleObject)
{
    HttpRequest request;
    request.verb = verb;
    request.url = endpointOf(m_state->baseUrl, QStringLiteral("/rest/v1/") + table, parameters);
    request.headers = {{"Accept", singleObject ? kSingleObject : kJson}};
    if (!body.isUndefined()) {
        request.headers.append({"Content-Type", kJson});
        request.body = encodeJson(body);
    }
    if (!prefer.isEmpty()) {
        request.headers.append({"Prefer", prefer});
    }
    return callForRows(m_state, std::move(request), QStringLiteral("table ") + table);
}

QCoro::Task<QJsonValue> BackendClient::rpc(QString name, QJsonObject arguments)
{
    return rpcCall(m_state, std::move(name), std::move(arguments));
}

QCoro::Task<JsonAnswer> BackendClient::rpcRows(QString name, QJsonObject arguments)
{
    return rpcRowsCall(m_state, std::move(name), std::move(arguments));
}

QCoro::Task<FunctionResponse> BackendClient::invokeFunction(QString name, QJsonValue body)
{
    return functionCall(m_state, std::move(name), std::move(body));
}

QCoro::Task<AuthSession> BackendClient::signInWithPassword(QString email, QString password)
{
    return passwordSignIn(m_state, std::move(email), std::move(password));
}

QCoro::Task<AuthSession> BackendClient::refreshSession()
{
    return refreshNowShared(m_state);
}

QCoro::Task<void> BackendClient::signOut()
{
    return endSession(m_state);
}

QCoro::Task<QJsonObject> BackendClient::fetchUser()
{
    return userOf(m_state);
}

#include "backend_client.moc"
