// The steps of the first sync after a sign-in, each waiting for the one
// before; any state of the backend sign-in but active ends it.
#include "features/auth/data/cloud_sync_after_sign_in.h"

#include "core/cloud/cloud_sync_service.h"
#include "core/cloud/supabase_storage_service.h"

QCoro::Task<void> startCloudSyncAfterSignIn(std::shared_ptr<CloudSyncService> cloud,
                                            std::shared_ptr<AppDatabase> database, QString email,
                                            QString password, AppSession session,
                                            std::shared_ptr<SupabaseStorageService> storage)
{
    const bool isOperator = session.role == AppRole::superAdmin;
    const std::optional<QString> companyCode = isOperator ? std::nullopt : std::optional(session.companyCode);
    const CloudSessionState state = co_await cloud->startCloudSession(companyCode, email, password);
    if (state != CloudSessionState::active) {
        co_return;
    }
    co_await cloud->processDeletionQueue(database);
    if (storage) {
        co_await storage->processQueue();
    }
    if (isOperator) {
        co_await cloud->syncCompaniesFromCloud(database);
    } else {
        co_await cloud->fullInitialSync(database, session.companyCode);
    }
}
