// The backend's authentication session: the tokens a password sign-in or a
// refresh hands out, when the access token runs out, and the signed-in user.
// Kept by BackendClient and persisted, as JSON, in the credential store.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QtNumeric>
#include <optional>

struct AuthSession {
    QString accessToken;
    QString refreshToken;
    // When the access token runs out, in seconds since the Unix epoch by this
    // device's clock (taken from the answer's lifetime, so a device whose
    // clock is off still refreshes in time).
    qint64 expiresAt = 0;
    QString userId;
    QString email;

    bool expiresWithin(qint64 nowSecs, qint64 marginSecs) const
    {
        qint64 latestRefresh = 0;
        if (qSubOverflow(expiresAt, marginSecs, &latestRefresh)) {
            // Below qint64's range the token has long run out; above it, never will.
            return marginSecs > 0;
        }
        return latestRefresh <= nowSecs;
    }

    // The answer of the token endpoint, received at nowSecs; nullopt when it
    // lacks a token or its lifetime ("expires_in", else "expires_at") is not
    // a whole number of seconds, is negative, or ends beyond qint64's range.
    static std::optional<AuthSession> fromTokenAnswer(const QJsonObject &answer, qint64 nowSecs);

    // The stored form; fromStored gives nullopt for anything unreadable,
    // including an expiry that is not a whole, non-negative number.
    QJsonObject toStored() const;
    static std::optional<AuthSession> fromStored(const QJsonObject &stored);

    friend bool operator==(const AuthSession &, const AuthSession &) = default;
};
