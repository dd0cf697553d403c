// Signs a CloudSyncService in to the backend stand-in as the program's
// sign-in does; shared by the cloud sync tests and their child process.
#pragma once

#include "core/cloud/backend_client.h"
#include "core/cloud/cloud_sync_service.h"

#include <memory>
#include <optional>

namespace cloud_sync_testing {

// provision-user, then the password sign-in with the e-mail it answers, as
// the program's sign-in does; then the service holds the credentials.
inline QCoro::Task<CloudSessionState> signInService(std::shared_ptr<CloudSyncService> service,
                                                    std::optional<QString> companyCode, QString email,
                                                    QString password)
{
    QJsonObject body;
    body.insert(QStringLiteral("email"), email);
    body.insert(QStringLiteral("password"), password);
    if (companyCode) {
        body.insert(QStringLiteral("companyCode"), *companyCode);
    }
    const FunctionResponse provisioned =
        co_await service->backendClient().invokeFunction("provision-user", body);
    co_await service->backendClient().signInWithPassword(
        provisioned.data.toObject().value(QStringLiteral("authEmail")).toString(), password);
    co_return co_await service->startCloudSession(companyCode, email, password);
}

} // namespace cloud_sync_testing
