// Signs a program's backend client in on the stand-in as the program does:
// the account is provisioned for the e-mail, password and company code
// (none for the operator), then the client signs in with the sign-in
// address the stand-in gives back. For DEVBACKEND tests, which link
// vantoro_cloud.
#pragma once

#include "core/cloud/backend_client.h"
#include "devbackend/devbackend_client.h"
#include "support/await_task.h"

#include <optional>
#include <string>

inline void signInBackend(devbackend_testing::DevBackendClient &api, BackendClient &backend, const std::string &email,
                          const std::string &password, const std::optional<std::string> &companyCode)
{
    const devbackend_testing::HttpResult provisioned = api.provision(email, password, companyCode);
    ASSERT_EQ(provisioned.status, 200) << provisioned.body;
    awaitTask(backend.signInWithPassword(provisioned.object().value("authEmail").toString(),
                                         QString::fromStdString(password)));
}
