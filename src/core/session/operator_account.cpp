// The operator's e-mail from the build settings.
#include "core/session/operator_account.h"

#include "build_settings.h"

namespace OperatorAccount {

QString email()
{
    return BuildSettings::operatorEmail().trimmed().toLower();
}

bool isOperatorEmail(const QString &typed)
{
    return isOperatorEmail(typed, email());
}

bool isOperatorEmail(const QString &typed, const QString &operatorEmail)
{
    const QString expected = operatorEmail.trimmed().toLower();
    // The empty check comes first: in a build without an operator e-mail, a blank typed address
    // would otherwise equal the setting and count as the operator's.
    return !expected.isEmpty() && typed.trimmed().toLower() == expected;
}

} // namespace OperatorAccount
