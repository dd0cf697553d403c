// How a session's identity becomes its scope text.
#include "core/session/user_scope.h"

#include <QCryptographicHash>

namespace {

QString identityOf(const AppSession &session)
{
    switch (session.role) {
    case AppRole::superAdmin:
        return QStringLiteral("master");
    case AppRole::office:
        return session.email ? session.email->trimmed().toLower() : QStringLiteral("office");
    case AppRole::technician:
        // A technician session always carries its row id; without one the
        // identity is the bare letter rather than a made-up number.
        return QStringLiteral("t") +
               (session.technicianId ? QString::number(*session.technicianId) : QString());
    case AppRole::client:
        return QStringLiteral("c") + (session.clientId ? QString::number(*session.clientId) : QString());
    }
    return QString();
}

} // namespace

UserScope UserScope::of(const AppSession &session)
{
    const QByteArray digest =
        QCryptographicHash::hash(identityOf(session).toUtf8(), QCryptographicHash::Sha256);
    const QString h = QString::fromLatin1(digest.toHex().left(16));
    return UserScope(appRoleName(session.role) + QLatin1Char('_') + session.companyCode + QLatin1Char('_') +
                     h);
}

std::optional<UserScope> UserScope::of(const std::optional<AppSession> &session)
{
    if (!session) {
        return std::nullopt;
    }
    return of(*session);
}
