// The error of the company backend's calls (sign-up and catalogue functions,
// billing): a short snake_case code such as "offline", "server" or
// "email_taken", and the HTTP status when a function answered with an error
// status. Plus the reading of a stored procedure's refusal as such a code and
// the users' texts of the codes.
#pragma once

#include <QString>
#include <exception>
#include <optional>
#include <string>

class AppLocalizations;

class SubscriptionError : public std::exception {
public:
    explicit SubscriptionError(QString code, std::optional<int> status = std::nullopt);

    QString error() const { return m_code; }
    std::optional<int> status() const { return m_status; }
    // "SubscriptionError(<code>)".
    QString toString() const;
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QString m_code;
    std::optional<int> m_status;
    std::string m_what;
};

// The code of a refused stored-procedure call: the run of "A"-"Z" and "_"
// after the first "VANTORO_" of the message, in lower case; else "forbidden"
// for SQLSTATE 42501, otherwise "server".
QString errorCodeOf(const QString &sqlState, const QString &message);

// The users' text of a code (the sign-up's table; "server" for any other).
QString subscriptionErrorText(const AppLocalizations &l10n, const QString &code);
// As subscriptionErrorText, with the texts of "reference_required" and
// "forbidden" of the billing changes.
QString changeErrorText(const AppLocalizations &l10n, const QString &code);
