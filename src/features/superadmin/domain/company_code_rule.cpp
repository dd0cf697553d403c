/*
 * Decides whether a text may become a company code and, if not, throws an error that carries the
 * reason and a readable message. The form is tested first and the reserved list second.
 */
#include "features/superadmin/domain/company_code_rule.h"

#include <QStringList>

#include <algorithm>

namespace {

QString reasonText(InvalidCompanyCodeError::Reason reason, const QString &code)
{
    switch (reason) {
    case InvalidCompanyCodeError::Reason::reserved:
        return QStringLiteral("company code \"%1\" is reserved").arg(code);
    case InvalidCompanyCodeError::Reason::form:
        break;
    }
    return QStringLiteral("company code \"%1\" is not 1 to %2 characters of A-Z, 0-9, \"-\" and \"_\"")
        .arg(code)
        .arg(CompanyCodeRule::maxLength);
}

bool allowedCharacter(QChar c)
{
    // Plain ranges keep the set to ASCII: QChar::isUpper() or isDigit() would also accept letters
    // and digits of other scripts, such as "Ä".
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') || c == QLatin1Char('_');
}

} // namespace

InvalidCompanyCodeError::InvalidCompanyCodeError(Reason reason, const QString &code)
    : std::invalid_argument(reasonText(reason, code).toStdString()), m_reason(reason)
{
}

void CompanyCodeRule::check(const QString &code)
{
    if (code.isEmpty() || code.size() > maxLength ||
        !std::all_of(code.begin(), code.end(), allowedCharacter)) {
        throw InvalidCompanyCodeError(InvalidCompanyCodeError::Reason::form, code);
    }
    static const QStringList reserved{QStringLiteral("SUPERADMIN"), QStringLiteral("PLATFORM"),
                                      QStringLiteral("DEMO")};
    // An exact, case-sensitive match is enough, since "demo" in lower case has already failed the
    // form test above.
    if (reserved.contains(code)) {
        throw InvalidCompanyCodeError(InvalidCompanyCodeError::Reason::reserved, code);
    }
}
