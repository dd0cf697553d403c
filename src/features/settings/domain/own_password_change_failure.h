// Why a change of the signed-in user's own password did not complete: the
// reasons the password card names in its message. Any other failure of a
// change travels as the error of the step that raised it.
#pragma once

#include <QString>

#include <exception>
#include <string>

enum class OwnPasswordChangeFailure {
    // The cloud cannot be reached as the current user; nothing was changed.
    offline,
    // The new password is stored here and its push waits in the queue, but
    // the backend sign-in with it did not succeed.
    notYetOnCloud,
};

QString ownPasswordChangeFailureName(OwnPasswordChangeFailure failure);

class OwnPasswordChangeException : public std::exception {
public:
    explicit OwnPasswordChangeException(OwnPasswordChangeFailure failure);

    OwnPasswordChangeFailure failure() const { return m_failure; }
    // "OwnPasswordChangeException(<name of the reason>)".
    QString toString() const;
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    OwnPasswordChangeFailure m_failure;
    std::string m_what;
};
