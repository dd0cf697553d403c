/*
 * Builds the one-line what() text of each error type from its parts, leaving out parts that are
 * empty. The texts are for diagnostics; the parts stay available through the accessors.
 */
#include "core/cloud/backend_errors.h"

#include <QJsonObject>

namespace {

// Status 409 with code "conflict" and no message gives "ServerRefusalError(409, conflict)"; with
// both empty only the status remains.
QString describeRefusal(int status, const QString &code, const QString &message)
{
    QString text = QStringLiteral("ServerRefusalError(%1").arg(status);
    if (!code.isEmpty()) {
        text += QStringLiteral(", ") + code;
    }
    if (!message.isEmpty()) {
        text += QStringLiteral(", ") + message;
    }
    return text + QLatin1Char(')');
}

// A body that is no object converts to an empty one, so raw text, null or a non-string "error" all
// yield an empty string.
QString errorOf(const QJsonValue &details)
{
    const QJsonValue error = details.toObject().value(QLatin1String("error"));
    return error.isString() ? error.toString() : QString();
}

QString describeFunctionError(int status, const QJsonValue &details)
{
    const QString error = errorOf(details);
    return error.isEmpty() ? QStringLiteral("FunctionCallError(%1)").arg(status)
                           : QStringLiteral("FunctionCallError(%1, %2)").arg(status).arg(error);
}

QString kindName(NoAnswerError::Kind kind)
{
    switch (kind) {
    case NoAnswerError::Kind::NetworkFailure:
        return QStringLiteral("network failure");
    case NoAnswerError::Kind::TimedOut:
        return QStringLiteral("timed out");
    case NoAnswerError::Kind::MalformedAnswer:
        return QStringLiteral("malformed answer");
    }
    return {};
}

} // namespace

// The base is initialised before the members, so describeRefusal reads code and message before
// they are moved from. The other two constructors rely on the same order.
ServerRefusalError::ServerRefusalError(int status, QString code, QString message, QString details,
                                       QString hint)
    : BackendError(describeRefusal(status, code, message)), m_status(status), m_code(std::move(code)),
      m_message(std::move(message)), m_details(std::move(details)), m_hint(std::move(hint))
{
}

FunctionCallError::FunctionCallError(int status, QJsonValue details)
    : BackendError(describeFunctionError(status, details)), m_status(status), m_details(std::move(details))
{
}

QString FunctionCallError::error() const
{
    return errorOf(m_details);
}

NoAnswerError::NoAnswerError(Kind kind, QString detail)
    : BackendError(QStringLiteral("NoAnswerError(%1: %2)").arg(kindName(kind), detail)), m_kind(kind),
      m_detail(std::move(detail))
{
}
