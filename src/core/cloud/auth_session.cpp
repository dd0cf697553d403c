#include "core/cloud/auth_session.h"

std::optional<AuthSession> AuthSession::fromTokenAnswer(const QJsonObject &answer, qint64 nowSecs)
{
    AuthSession session;
    session.accessToken = answer.value(QLatin1String("access_token")).toString();
    session.refreshToken = answer.value(QLatin1String("refresh_token")).toString();
    if (session.accessToken.isEmpty() || session.refreshToken.isEmpty()) {
        return std::nullopt;
    }
    const QJsonValue expiresIn = answer.value(QLatin1String("expires_in"));
    const QJsonValue expiresAt = answer.value(QLatin1String("expires_at"));
    if (expiresIn.isDouble()) {
        session.expiresAt = nowSecs + expiresIn.toInteger();
    } else if (expiresAt.isDouble()) {
        session.expiresAt = expiresAt.toInteger();
    } else {
        // No lifetime given: treat the token as short-lived rather than eternal.
        session.expiresAt = nowSecs;
    }
    const QJsonObject user = answer.value(QLatin1String("user")).toObject();
    session.userId = user.value(QLatin1String("id")).toString();
    session.email = user.value(QLatin1String("email")).toString();
    return session;
}

QJsonObject AuthSession::toStored() const
{
    return QJsonObject{
        {QStringLiteral("access_token"), accessToken},
        {QStringLiteral("refresh_token"), refreshToken},
        {QStringLiteral("expires_at"), expiresAt},
        {QStringLiteral("user_id"), userId},
        {QStringLiteral("email"), email},
    };
}

std::optional<AuthSession> AuthSession::fromStored(const QJsonObject &stored)
{
    AuthSession session;
    session.accessToken = stored.value(QLatin1String("access_token")).toString();
    session.refreshToken = stored.value(QLatin1String("refresh_token")).toString();
    const QJsonValue expiresAt = stored.value(QLatin1String("expires_at"));
    if (session.accessToken.isEmpty() || session.refreshToken.isEmpty() || !expiresAt.isDouble()) {
        return std::nullopt;
    }
    session.expiresAt = expiresAt.toInteger();
    session.userId = stored.value(QLatin1String("user_id")).toString();
    session.email = stored.value(QLatin1String("email")).toString();
    return session;
}
