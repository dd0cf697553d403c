// Who a request comes from, as its verified access token says.
#pragma once

#include <optional>
#include <string>

namespace devbackend {

inline constexpr const char *kOperatorCompanyCode = "SUPERADMIN";
inline constexpr const char *kPlatformCompanyCode = "PLATFORM";

struct Caller {
    std::string userId;
    std::string sessionId;
    std::string email;       // the account's sign-in e-mail
    std::string companyCode; // "SUPERADMIN" for the operator
    std::string appRole;     // superAdmin, office, technician or client, as the account holds it now
    // False for a technician or client whose account is no longer valid
    // (deactivated, password changed, row removed): such a caller may do
    // nothing until it signs in again.
    bool mayAct = true;

    bool isOperator() const { return companyCode == kOperatorCompanyCode; }
    bool isClient() const { return appRole == "client"; }
};

// The outcome of reading the Authorization header.
struct CallerResolution {
    enum class State { Anonymous, SignedIn, Invalid };
    State state = State::Anonymous;
    std::optional<Caller> caller;
    std::string reason; // why an Invalid token was refused

    bool signedIn() const { return state == State::SignedIn; }
};

} // namespace devbackend
