#include "core/cloud/backend_client.h"

#include "platform/clock.h"
#include "platform/credential_store.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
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

// The body as JSON; nullopt when it is not JSON. An empty body is null.
std::optional<QJsonValue> decodeJson(const QByteArray &body)
{
    if (body.trimmed().isEmpty()) {
        return QJsonValue(QJsonValue::Null);
    }
    // Wrapping lets scalars through, which QJsonDocument alone refuses.
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson("[" + body + "]", &error);
    if (error.error != QJsonParseError::NoError || doc.array().size() != 1) {
        return std::nullopt;
    }
    return doc.array().first();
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

} // namespace

struct BackendClient::PendingRefresh {
    bool done = false;
    std::exception_ptr error;
};

BackendClient::BackendClient(QUrl baseUrl, QString publishableKey, CredentialStore &store, QObject *parent)
    : QObject(parent), m_baseUrl(std::move(baseUrl)), m_publishableKey(std::move(publishableKey)),
      m_store(store), m_http(new HttpClient(this))
{
}

BackendClient::~BackendClient() = default;

QUrl BackendClient::endpoint(const QString &path, const QList<QPair<QString, QString>> &parameters) const
{
    QUrl url = m_baseUrl;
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

QCoro::Task<HttpResponse> BackendClient::call(HttpRequest request, std::optional<QString> bearer)
{
    QString token;
    if (bearer) {
        token = *bearer;
    } else {
        token = co_await currentBearer();
    }
    request.headers.append({"apikey", m_publishableKey.toUtf8()});
    request.headers.append({"Authorization", "Bearer " + token.toUtf8()});
    // The backend never redirects; following one would carry the credentials elsewhere.
    request.followRedirects = false;
    request.timeout = m_requestTimeout;
    co_return co_await m_http->send(std::move(request));
}

QCoro::Task<QJsonValue> BackendClient::callForJson(HttpRequest request, QString what)
{
    const HttpResponse response = co_await call(std::move(request));
    if (!response.isSuccess()) {
        throw refusalOf(response);
    }
    const auto answer = decodeJson(response.body);
    if (!answer) {
        throw NoAnswerError(NoAnswerError::Kind::MalformedAnswer,
                            QStringLiteral("answer of %1 is no JSON").arg(what));
    }
    co_return *answer;
}

QCoro::Task<QString> BackendClient::currentBearer()
{
    // QCoro's co_return moves from a non-const lvalue: members are returned
    // as copies.
    if (!m_session) {
        co_return QString(m_publishableKey);
    }
    if (m_session->expiresWithin(nowSecs(), kRefreshMarginSecs)) {
        try {
            co_await refreshShared();
        } catch (const ServerRefusalError &error) {
            // A refused refresh token has ended the session (refreshNow
            // dropped it: the request goes out signed out); a server fault
            // keeps it, and the old token serves until it runs out.
            if (error.isServerFault() && m_session && m_session->expiresWithin(nowSecs(), 0)) {
                throw;
            }
        } catch (const NoAnswerError &) {
            // Unreachable now: the old token still serves until it runs out.
            if (!m_session || m_session->expiresWithin(nowSecs(), 0)) {
                throw;
            }
        }
    }
    co_return QString(m_session ? m_session->accessToken : m_publishableKey);
}

QCoro::Task<void> BackendClient::refreshShared()
{
    if (m_pendingRefresh) {
        const auto pending = m_pendingRefresh;
        while (!pending->done) {
            co_await qCoro(this, &BackendClient::refreshEnded);
        }
        if (pending->error) {
            std::rethrow_exception(pending->error);
        }
        co_return;
    }
    const auto pending = std::make_shared<PendingRefresh>();
    m_pendingRefresh = pending;
    try {
        co_await refreshNow();
    } catch (...) {
        pending->error = std::current_exception();
    }
    pending->done = true;
    m_pendingRefresh.reset();
    emit refreshEnded();
    if (pending->error) {
        std::rethrow_exception(pending->error);
    }
}

QCoro::Task<void> BackendClient::refreshNow()
{
    if (!m_session) {
        co_return;
    }
    const quint64 generation = m_sessionGeneration;
    const QJsonObject body{{QStringLiteral("refresh_token"), m_session->refreshToken}};
    std::optional<AuthSession> refreshed;
    std::exception_ptr refusal;
    try {
        refreshed = co_await requestToken(QStringLiteral("refresh_token"), body);
    } catch (const ServerRefusalError &error) {
        // The server judged the refresh token: it is spent or revoked, and
        // the session cannot be continued. A server fault proves nothing.
        if (error.isServerFault()) {
            throw;
        }
        refusal = std::current_exception();
    }
    if (refusal) {
        if (generation == m_sessionGeneration) {
            co_await setSession(std::nullopt);
        }
        std::rethrow_exception(refusal);
    }
    // A sign-in or sign-out that happened meanwhile decides the state.
    if (generation == m_sessionGeneration) {
        co_await setSession(refreshed);
    }
}

QCoro::Task<AuthSession> BackendClient::requestToken(QString grantType, QJsonObject body)
{
    HttpRequest request;
    request.verb = "POST";
    request.url = endpoint(QStringLiteral("/auth/v1/token"), {{QStringLiteral("grant_type"), grantType}});
    request.headers = {{"Content-Type", kJson}, {"Accept", kJson}};
    request.body = encodeJson(body);
    // Token requests are made with the publishable key, never with a
    // (possibly expired) access token.
    const HttpResponse response = co_await call(std::move(request), m_publishableKey);
    if (!response.isSuccess()) {
        throw refusalOf(response);
    }
    const auto answer = decodeJson(response.body);
    const auto session = answer ? AuthSession::fromTokenAnswer(answer->toObject(), nowSecs()) : std::nullopt;
    if (!session) {
        throw NoAnswerError(NoAnswerError::Kind::MalformedAnswer,
                            QStringLiteral("token answer without tokens"));
    }
    co_return *session;
}

QCoro::Task<void> BackendClient::setSession(std::optional<AuthSession> session)
{
    const bool changed = session != m_session;
    m_session = std::move(session);
    ++m_sessionGeneration;
    if (changed) {
        emit authStateChanged();
    }
    co_await persistSession();
}

QCoro::Task<void> BackendClient::persistSession()
{
    // Writes are serialised and always end with the latest state, whatever
    // order the store finishes overlapping requests in.
    m_persistDirty = true;
    if (m_persisting) {
        co_return;
    }
    m_persisting = true;
    while (m_persistDirty) {
        m_persistDirty = false;
        const std::optional<AuthSession> snapshot = m_session;
        try {
            if (snapshot) {
                co_await m_store.write(kSessionStoreKey, QString::fromUtf8(encodeJson(snapshot->toStored())));
            } else {
                co_await m_store.remove(kSessionStoreKey);
            }
        } catch (const std::exception &error) {
            // The session still works in memory; it only won't survive a restart.
            qWarning().noquote() << QStringLiteral(
                                        "[Backend] sessione non salvata nell'archivio protetto: %1")
                                        .arg(QString::fromUtf8(error.what()));
        }
    }
    m_persisting = false;
}

QCoro::Task<void> BackendClient::restoreSession()
{
    std::optional<QString> stored;
    try {
        stored = co_await m_store.read(kSessionStoreKey);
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
        co_await setSession(std::nullopt);
        co_return;
    }
    m_session = session;
    ++m_sessionGeneration;
    emit authStateChanged();
    if (m_session->expiresWithin(nowSecs(), kRefreshMarginSecs)) {
        try {
            co_await refreshShared();
        } catch (const BackendError &) {
            // Refused: the session is gone already. No answer: it is kept,
            // and the next request tries the refresh again.
        }
    }
}

TableQuery BackendClient::from(const QString &table)
{
    requireIdentifier(table, "table");
    return TableQuery(this, table);
}

QCoro::Task<QJsonValue> BackendClient::runTableRequest(QString table, QByteArray verb, QJsonValue body,
                                                       QList<QPair<QString, QString>> parameters,
                                                       QByteArray prefer, bool singleObject)
{
    HttpRequest request;
    request.verb = verb;
    request.url = endpoint(QStringLiteral("/rest/v1/") + table, parameters);
    request.headers = {{"Accept", singleObject ? kSingleObject : kJson}};
    if (!body.isUndefined()) {
        request.headers.append({"Content-Type", kJson});
        request.body = encodeJson(body);
    }
    if (!prefer.isEmpty()) {
        request.headers.append({"Prefer", prefer});
    }
    co_return co_await callForJson(std::move(request), QStringLiteral("table ") + table);
}

QCoro::Task<QJsonValue> BackendClient::rpc(QString name, QJsonObject arguments)
{
    requireIdentifier(name, "procedure");
    HttpRequest request;
    request.verb = "POST";
    request.url = endpoint(QStringLiteral("/rest/v1/rpc/") + name);
    request.headers = {{"Content-Type", kJson}, {"Accept", kJson}};
    request.body = encodeJson(arguments);
    co_return co_await callForJson(std::move(request), QStringLiteral("procedure ") + name);
}

QCoro::Task<FunctionResponse> BackendClient::invokeFunction(QString name, QJsonValue body)
{
    static const QRegularExpression functionName(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_-]*$"));
    if (!functionName.match(name).hasMatch()) {
        throw std::invalid_argument(QStringLiteral("invalid function name: %1").arg(name).toStdString());
    }
    HttpRequest request;
    request.verb = "POST";
    request.url = endpoint(QStringLiteral("/functions/v1/") + name);
    request.headers = {{"Content-Type", kJson}};
    request.body = encodeJson(body);
    const HttpResponse response = co_await call(std::move(request));
    const QJsonValue data = decodeJson(response.body).value_or(QJsonValue(QString::fromUtf8(response.body)));
    if (!response.isSuccess()) {
        throw FunctionCallError(response.status, data);
    }
    co_return FunctionResponse{response.status, data};
}

QCoro::Task<AuthSession> BackendClient::signInWithPassword(QString email, QString password)
{
    QJsonObject body;
    body.insert(QLatin1String("email"), email);
    body.insert(QLatin1String("password"), password);
    const AuthSession session = co_await requestToken(QStringLiteral("password"), body);
    co_await setSession(session);
    co_return session;
}

QCoro::Task<AuthSession> BackendClient::refreshSession()
{
    if (!m_session) {
        throw std::logic_error("no session to refresh");
    }
    co_await refreshShared();
    if (!m_session) {
        throw std::logic_error("the session ended during the refresh");
    }
    co_return AuthSession(*m_session);
}

QCoro::Task<void> BackendClient::signOut()
{
    if (!m_session) {
        co_return;
    }
    const QString accessToken = m_session->accessToken;
    co_await setSession(std::nullopt);
    HttpRequest request;
    request.verb = "POST";
    request.url = endpoint(QStringLiteral("/auth/v1/logout"));
    const HttpResponse response = co_await call(std::move(request), accessToken);
    if (!response.isSuccess()) {
        throw refusalOf(response);
    }
}

QCoro::Task<QJsonObject> BackendClient::fetchUser()
{
    HttpRequest request;
    request.url = endpoint(QStringLiteral("/auth/v1/user"));
    request.headers = {{"Accept", kJson}};
    const QJsonValue answer = co_await callForJson(std::move(request), QStringLiteral("user"));
    if (!answer.isObject()) {
        throw NoAnswerError(NoAnswerError::Kind::MalformedAnswer, QStringLiteral("user answer is no object"));
    }
    co_return answer.toObject();
}
