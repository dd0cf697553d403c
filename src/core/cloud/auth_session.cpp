/*
 * Builds sessions from the token endpoint's answer or from stored JSON, and writes them back to
 * JSON. Both readers demand two non-empty tokens and pass numeric times through seconds(), giving
 * nullopt rather than a half-filled session. A relative lifetime becomes an absolute expiry once,
 * on receipt; toStored() keeps that absolute value, so storing and reloading does not extend a
 * token. The keys in toStored() and fromStored() must stay the same, or saved sessions become
 * unreadable.
 */
#include "core/cloud/auth_session.h"

namespace {

// A whole, non-negative number of seconds. QJsonValue::toInteger answers its
// default for fractions and for numbers beyond qint64, so asking with two
// defaults tells those apart from a real value instead of taking 0.
std::optional<qint64> seconds(const QJsonValue &value)
{
    const qint64 read = value.toInteger(-1);
    // For example, 3600 reads the same both times and passes; 1.5 reads as -1 and then -2 and is
    // refused. A real -1 agrees with itself, so it needs the separate test for negatives.
    if (!value.isDouble() || read != value.toInteger(-2) || read < 0) {
        return std::nullopt;
    }
    return read;
}

} // namespace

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
    // The relative lifetime comes first because it needs no agreement between the server's clock
    // and this device's. A numeric but invalid "expires_in" refuses the answer instead of falling
    // back to "expires_at".
    if (expiresIn.isDouble()) {
        const std::optional<qint64> lifetime = seconds(expiresIn);
        // With nowSecs 1000 and a lifetime of 3600 the expiry is 4600. The empty lifetime is
        // tested first, so it is never dereferenced.
        if (!lifetime || qAddOverflow(nowSecs, *lifetime, &session.expiresAt)) {
            return std::nullopt;
        }
    } else if (expiresAt.isDouble()) {
        const std::optional<qint64> at = seconds(expiresAt);
        if (!at) {
            return std::nullopt;
        }
        session.expiresAt = *at;
    } else {
        // No lifetime given: treat the token as short-lived rather than eternal.
        session.expiresAt = nowSecs;
    }
    // The user is optional: without one, id and email stay empty and the session is still
    // accepted.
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
    const std::optional<qint64> expiresAt = seconds(stored.value(QLatin1String("expires_at")));
    // Unlike in a token answer, a missing expiry is refused here, since toStored() always writes
    // one.
    if (session.accessToken.isEmpty() || session.refreshToken.isEmpty() || !expiresAt) {
        return std::nullopt;
    }
    session.expiresAt = *expiresAt;
    session.userId = stored.value(QLatin1String("user_id")).toString();
    session.email = stored.value(QLatin1String("email")).toString();
    return session;
}
