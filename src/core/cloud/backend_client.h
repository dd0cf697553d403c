// The program's one client of the hosted backend: REST table queries and
// writes, stored-procedure calls, serverless function calls, and the
// e-mail/password authentication whose session it keeps, refreshes before the
// access token runs out, and persists in the credential store so that it
// survives a restart.
//
// Every backend request carries "apikey: <publishable key>" and
// "Authorization: Bearer <access token>" (the publishable key while signed
// out). Failures are the types of backend_errors.h (std::invalid_argument for
// a name that is no identifier), always thrown through the returned task,
// never at the call. Everything runs on the thread that owns the client.
//
// The tasks keep what they need (the session state, the credential store
// reference) in a state object they share with the client, never the client
// itself, so a task may outlive the client: destroying the client aborts its
// requests, and each task still waiting for one ends with NoAnswerError. The
// credential store must outlive the tasks.
#pragma once

#include "core/cloud/auth_session.h"
#include "core/cloud/backend_errors.h"
#include "core/cloud/http_client.h"
#include "core/cloud/json_answer.h"
#include "core/cloud/table_query.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QUrl>
#include <chrono>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class CredentialStore;

namespace backend_client_detail {
struct ClientState;
}

// A successful (2xx) answer of a serverless function.
struct FunctionResponse {
    int status = 0;
    // The decoded JSON body; the raw text as a string when the body is no
    // JSON; null when it is empty.
    QJsonValue data;
};

class BackendClient : public QObject {
    Q_OBJECT
public:
    // Key of the persisted session in the credential store.
    static inline const QString kSessionStoreKey = QStringLiteral("backend_auth_session");
    // The access token is refreshed this long before it runs out.
    static constexpr qint64 kRefreshMarginSecs = 60;

    BackendClient(QUrl baseUrl, QString publishableKey, CredentialStore &store, QObject *parent = nullptr);
    // Aborts the requests under way (see above).
    ~BackendClient() override;

    QUrl baseUrl() const;
    QString publishableKey() const;
    // Time limit of each backend request (default 30 s).
    void setRequestTimeout(std::chrono::milliseconds timeout);
    // The HTTP layer, for transfers to addresses outside the backend (signed
    // URLs, downloads); those requests carry no backend credentials.
    HttpClient &http() { return *m_http; }

    // Recovers the persisted session, if any. An expired one is refreshed; a
    // refresh the server refuses drops it, one without an answer keeps it for
    // the next request to try again. Never throws for a missing or unreadable
    // stored session.
    QCoro::Task<void> restoreSession();

    // A query on table; an invalid table name fails the query's task.
    TableQuery from(const QString &table);
    // POST /rest/v1/rpc/<name> with the arguments as a JSON object; the
    // procedure's JSON result (null for an empty answer).
    QCoro::Task<QJsonValue> rpc(QString name, QJsonObject arguments = {});
    // rpc() for a procedure that answers rows: a list is read row by row on a
    // worker thread (json_answer.h), so one row that cannot be read is set
    // apart and the others still arrive.
    QCoro::Task<JsonAnswer> rpcRows(QString name, QJsonObject arguments = {});
    // POST /functions/v1/<name> with a JSON body. An error status throws
    // FunctionCallError with the decoded body.
    QCoro::Task<FunctionResponse> invokeFunction(QString name, QJsonValue body = QJsonObject());

    QCoro::Task<AuthSession> signInWithPassword(QString email, QString password);
    // Exchanges the refresh token for a new session now (requests do this by
    // themselves when the token is about to run out). Fails with std::logic_error
    // without a session.
    QCoro::Task<AuthSession> refreshSession();
    // Ends the session: locally at once (also when the server cannot be
    // told), then on the server, whose failure is thrown after the local
    // session is gone.
    QCoro::Task<void> signOut();
    // The signed-in user as the authentication service knows it.
    QCoro::Task<QJsonObject> fetchUser();
    std::optional<AuthSession> currentSession() const;

signals:
    // The session appeared, changed (sign-in, refresh) or went away.
    void authStateChanged();

private:
    friend class TableQuery;

    // The terminal operations of TableQuery: one REST request on its table;
    // a list answer is read row by row (json_answer.h).
    QCoro::Task<JsonAnswer> runTableRequest(QString table, QByteArray verb, QJsonValue body,
                                            QList<QPair<QString, QString>> parameters, QByteArray prefer,
                                            bool singleObject);

    std::shared_ptr<backend_client_detail::ClientState> m_state;
    HttpClient *m_http;
};
