// Creation of the cloud sync service and the helpers its parts share.
#include "core/cloud/cloud_sync_service.h"

#include "core/cloud/supabase_storage_service.h"
#include "core/database/app_database.h"
#include "core/diagnostics/uncaught_errors.h"
#include "platform/clock.h"

std::shared_ptr<CloudSyncService> CloudSyncService::create(std::shared_ptr<BackendClient> client,
                                                           std::shared_ptr<AppDatabase> database,
                                                           std::shared_ptr<SupabaseStorageService> fileQueue)
{
    return std::make_shared<CloudSyncService>(CreateKey{}, std::move(client), std::move(database),
                                              std::move(fileQueue));
}

CloudSyncService::CloudSyncService(CreateKey, std::shared_ptr<BackendClient> client,
                                   std::shared_ptr<AppDatabase> database,
                                   std::shared_ptr<SupabaseStorageService> fileQueue)
    : _client(std::move(client)), _fileQueue(std::move(fileQueue)), _database(std::move(database))
{
    // One local database holds the push queue, the file queue and the rows
    // both refer to.
    Q_ASSERT(!_fileQueue || _fileQueue->database() == _database);
}

CloudSyncService::~CloudSyncService() = default;

void CloudSyncService::pushWithoutWaiting(QCoro::Task<bool> push)
{
    UncaughtErrors::runDetached(
        [](QCoro::Task<bool> task) -> QCoro::Task<> { co_await std::move(task); }(std::move(push)));
}
