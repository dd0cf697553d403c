// The caller's scope of a request's statements.
#include "request_scope.h"

namespace devbackend {

RequestRole requestRoleOf(const CallerResolution &caller)
{
    if (!caller.caller) {
        return RequestRole::Api;
    }
    if (caller.caller->isClient()) {
        return RequestRole::Client;
    }
    return caller.caller->appRole == "technician" ? RequestRole::Technician : RequestRole::Api;
}

void enterCallerScope(PgConnection &connection, const CallerResolution &caller)
{
    connection.exec(std::string("SET LOCAL ROLE ") + requestRoleName(requestRoleOf(caller)));
    const Caller anonymous;
    const Caller &who = caller.caller ? *caller.caller : anonymous;
    connection.exec(
        "SELECT set_config('request.company_code', $1, true), set_config('request.user_id', $2, true),"
        " set_config('request.session_id', $3, true), set_config('statement_timeout', '30s', true)",
        {who.companyCode, who.userId, who.sessionId});
}

} // namespace devbackend
