// Company backend operations of sign-up and sample data.
#include "features/signup/data/subscription_service.h"

#include "build_settings.h"
#include "core/cloud/backend_client.h"

#include <QDebug>

namespace {

// Names held outside the coroutines (GCC 12 cannot take QStringLiteral
// inside a co_await expression).
const QString kClaimDemoSeeding = QStringLiteral("claim_demo_seeding");
const QString kSetDemoRows = QStringLiteral("set_demo_rows");

} // namespace

SubscriptionService::SubscriptionService(std::shared_ptr<BackendClient> client) : m_client(std::move(client))
{
}

// Every handler ends in a SubscriptionError. The backend's own code is kept where there is one;
// connection and other standard errors are collected as text and share the log line and the throw
// at the end.
QCoro::Task<QJsonObject> SubscriptionService::_invoke(QString name, QJsonObject body)
{
    // The local copy keeps the client alive across the wait, even if the service is destroyed
    // meanwhile.
    const std::shared_ptr<BackendClient> client = m_client;
    QString failure;
    try {
        const FunctionResponse response = co_await client->invokeFunction(name, body);
        if (response.data.isObject()) {
            const QJsonValue error = response.data.toObject().value(QLatin1String("error"));
            if (error.isString()) {
                throw SubscriptionError(error.toString());
            }
            co_return response.data.toObject();
        }
        co_return QJsonObject();
    } catch (const SubscriptionError &) {
        // Passes on the error raised inside the try block, so the broader handlers below cannot
        // turn it into "offline".
        throw;
    } catch (const FunctionCallError &error) {
        const QJsonValue details = error.details();
        const QJsonValue code =
            details.isObject() ? details.toObject().value(QLatin1String("error")) : QJsonValue();
        // For example, status 409 with details {"error": "taken"} raises "taken" with 409, while
        // details without a text "error" raise "server" with 409.
        throw SubscriptionError(code.isString() ? code.toString() : QString::fromLatin1("server"),
                                error.status());
    } catch (const BackendError &error) {
        failure = error.text();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    qDebug().noquote() << QString::fromLatin1("[Abbonamento] %1 non raggiungibile: %2").arg(name, failure);
    throw SubscriptionError(QString::fromLatin1("offline"));
}

QCoro::Task<PublicCatalog> SubscriptionService::publicCatalog()
{
    const QJsonObject answer = co_await _invoke(BuildSettings::publicCatalogFunctionName(), QJsonObject());
    // Parsing happens outside the handlers of _invoke, so a malformed legal list surfaces as the
    // parser's own LegalDocumentFormatError.
    co_return PublicCatalog::fromJson(answer);
}

QCoro::Task<SignupResult> SubscriptionService::startTrial(TrialSignup signup)
{
    QJsonObject body;
    body.insert(QLatin1String("action"), QLatin1String("start"));
    const QJsonObject fields = signup.toJson();
    // The form's fields are merged beside "action", not nested: {"action": "start", "companyName":
    // ...}. A field called "action" would overwrite the first entry, so toJson must not gain one.
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        body.insert(it.key(), it.value());
    }
    co_return SignupResult::fromJson(co_await _invoke(BuildSettings::signupFunctionName(), body));
}

QCoro::Task<SignupResult> SubscriptionService::confirmTrial(QString verificationId, QString code)
{
    QJsonObject body;
    body.insert(QLatin1String("action"), QLatin1String("confirm"));
    // The id is the one a start answer carries in SignupResult when its step is verify.
    body.insert(QLatin1String("verificationId"), verificationId);
    body.insert(QLatin1String("code"), code);
    co_return SignupResult::fromJson(co_await _invoke(BuildSettings::signupFunctionName(), body));
}

QCoro::Task<bool> SubscriptionService::claimDemoSeeding()
{
    const std::shared_ptr<BackendClient> client = m_client;
    const QJsonValue answer = co_await client->rpc(kClaimDemoSeeding);
    co_return answer.isBool() && answer.toBool();
}

QCoro::Task<void> SubscriptionService::setDemoRows(std::optional<QJsonObject> rows)
{
    const std::shared_ptr<BackendClient> client = m_client;
    QJsonObject arguments;
    // Forgetting is sent as an explicit null, {"p_rows": null}; the argument is present in both
    // cases.
    arguments.insert(QLatin1String("p_rows"), rows ? QJsonValue(*rows) : QJsonValue(QJsonValue::Null));
    co_await client->rpc(kSetDemoRows, std::move(arguments));
}
