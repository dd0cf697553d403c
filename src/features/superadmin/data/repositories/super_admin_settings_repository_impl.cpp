/*
 * Reads, watches and changes the one settings row, found by its slug. A password change runs
 * through current(), the local update and a second read, and then hands the stored row to the
 * cloud push without awaiting it. A missing row makes current() fail, while watch() gives none.
 */
#include "features/superadmin/data/repositories/super_admin_settings_repository_impl.h"

#include "core/cloud/cloud_sync_service.h"
#include "core/database/app_database.h"
#include "platform/clock.h"

namespace {

const QString kSlug = QStringLiteral("SUPERADMIN");

} // namespace

SuperAdminSettingsRepositoryImpl::SuperAdminSettingsRepositoryImpl(std::shared_ptr<AppDatabase> database,
                                                                   std::shared_ptr<CloudSyncService> cloudSync)
    : _database(std::move(database)), _cloudSync(std::move(cloudSync))
{
}

QCoro::Task<SuperAdminSetting> SuperAdminSettingsRepositoryImpl::current()
{
    const auto self = shared_from_this();
    const SuperAdminSettingsTable t;
    co_return co_await _database->select(t).where(t.slug.equals(kSlug)).getSingle();
}

Stream<std::optional<SuperAdminSetting>> SuperAdminSettingsRepositoryImpl::watch()
{
    const SuperAdminSettingsTable t;
    auto query = _database->select(t);
    query.where(t.slug.equals(kSlug));
    return query.watchSingleOrNull();
}

QCoro::Task<void> SuperAdminSettingsRepositoryImpl::updatePasswordHash(QString hash)
{
    const auto self = shared_from_this();
    const SuperAdminSettingsTable t;
    // Without a row this throws before anything is written; otherwise its id picks the row to
    // update.
    const SuperAdminSetting row = co_await current();
    SuperAdminSettingsCompanion change;
    change.passwordHash = hash;
    change.updatedAt = Clock::instance().now();
    co_await _database->update(change, t.id.equals(row.id));
    // `row` still holds the old hash and time, so the push needs the row as the update left it.
    const SuperAdminSetting stored = co_await _database->select(t).where(t.id.equals(row.id)).getSingle();
    CloudSyncService::pushWithoutWaiting(_cloudSync->pushSuperAdminSetting(stored));
}
