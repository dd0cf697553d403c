/*
 * Gives each failure reason a fixed text name and builds the exception's message from it.
 */
#include "features/settings/domain/own_password_change_failure.h"

QString ownPasswordChangeFailureName(OwnPasswordChangeFailure failure)
{
    switch (failure) {
    case OwnPasswordChangeFailure::offline:
        return QStringLiteral("offline");
    case OwnPasswordChangeFailure::notYetOnCloud:
        return QStringLiteral("notYetOnCloud");
    }
    // Reached for a value outside the enumerators. Having no default label lets the compiler warn
    // when a new reason lacks a case.
    return QString();
}

// The message is built once and stored, so what() can return a pointer that stays valid as long as
// the exception does.
OwnPasswordChangeException::OwnPasswordChangeException(OwnPasswordChangeFailure failure)
    : m_failure(failure), m_what(QStringLiteral("OwnPasswordChangeException(%1)")
                                     .arg(ownPasswordChangeFailureName(failure))
                                     .toStdString())
{
}

QString OwnPasswordChangeException::toString() const
{
    return QString::fromStdString(m_what);
}
