// Stand-in for the push-queue pass until the push path joins this branch:
// the pulls run it first, and here there is nothing queued to send yet.
// Removed when the push path's own definition arrives.
#include "core/cloud/cloud_sync_service.h"

QCoro::Task<void> CloudSyncService::processPushQueue(std::shared_ptr<AppDatabase>)
{
    co_return;
}
