// The operator's e-mail from the build settings.
#include "features/auth/domain/operator_account.h"

#include "build_settings.h"

namespace OperatorAccount {

QString email()
{
    return BuildSettings::operatorEmail().trimmed().toLower();
}

bool isOperatorEmail(const QString &typed)
{
    const QString operatorEmail = email();
    return !operatorEmail.isEmpty() && typed.trimmed().toLower() == operatorEmail;
}

} // namespace OperatorAccount
