// The per-user scope: a text that separates the preferences of different
// users on one device, "<role>_<companyCode>_<h>" with h the first 16 hex
// digits of the SHA-256 of the user's identity. The company code is part of
// it, so the same person in two companies gets two scopes.
#pragma once

#include "core/session/app_session.h"

#include <QHashFunctions>
#include <QString>

#include <optional>

class UserScope {
public:
    // The scope of a session, or none when nobody is signed in.
    static std::optional<UserScope> of(const std::optional<AppSession> &session);
    static UserScope of(const AppSession &session);

    const QString &text() const { return m_text; }
    // The preference key "<name>__<scope text>" of a per-user preference.
    QString key(const QString &name) const { return name + QStringLiteral("__") + m_text; }
    // Text form "UserScope(<text>)".
    QString toString() const { return QStringLiteral("UserScope(") + m_text + QLatin1Char(')'); }

    bool operator==(const UserScope &) const = default;

private:
    explicit UserScope(QString text) : m_text(std::move(text)) {}
    QString m_text;
};

inline size_t qHash(const UserScope &scope, size_t seed = 0)
{
    return qHash(scope.text(), seed);
}
