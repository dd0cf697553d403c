// The form of a company code the registry accepts. The code names the
// company's folder in the file store ("<code>/<bucket>/...") and is typed,
// upper-cased, at sign-in, so only upper-case letters, digits, "-" and "_"
// pass; the codes the program itself uses for the operator, the platform's
// installers and each device's sample company are reserved.
#pragma once

#include <QString>

#include <stdexcept>

class InvalidCompanyCodeError : public std::invalid_argument {
public:
    enum class Reason {
        // Empty, longer than 50 characters, or a character outside the set.
        form,
        // "SUPERADMIN", "PLATFORM" or "DEMO".
        reserved,
    };
    InvalidCompanyCodeError(Reason reason, const QString &code);
    Reason reason() const { return m_reason; }

private:
    Reason m_reason;
};

struct CompanyCodeRule {
    static constexpr int maxLength = 50;
    // Throws InvalidCompanyCodeError unless the code may name a new company.
    static void check(const QString &code);
};
