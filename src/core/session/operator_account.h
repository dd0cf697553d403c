// The platform operator's account: a sign-in with its e-mail is the
// operator's, whatever company code comes with it. The e-mail is a build
// setting (BuildSettings::operatorEmail).
#pragma once

#include <QString>

namespace OperatorAccount {

// The setting, trimmed and lower-cased; empty when the build has none.
QString email();
// Whether the typed e-mail, trimmed and lower-cased, is the operator's.
bool isOperatorEmail(const QString &email);
// The same against a given operator e-mail; an empty one matches nothing.
bool isOperatorEmail(const QString &typed, const QString &operatorEmail);

// The operator's company code and display name in a session.
inline const QString kCompanyCode = QStringLiteral("SUPERADMIN");
inline const QString kDisplayName = QStringLiteral("Sviluppatore Master");

} // namespace OperatorAccount
