/*
 * Passes the deletion task straight to the detached runner, so the caller holds no task and gets
 * no result back.
 */
#include "core/cloud/cloud_write_steps.h"

#include "core/diagnostics/uncaught_errors.h"

namespace office_sync {

void startCloudDelete(const std::shared_ptr<CloudSyncService> &cloud,
                      const std::shared_ptr<AppDatabase> &database, const QString &companyCode, qint64 id,
                      const QString &table)
{
    UncaughtErrors::runDetached(cloud->deleteAndSync(database, companyCode, id, table));
}

} // namespace office_sync
