/*
 * Keeps the company registry in the local table and starts the matching cloud work after each
 * write. The writing coroutines await the database and then launch the cloud step without awaiting
 * it, so the caller's task ends once the local change is made. Pushes take only the id and read
 * the row again, so the values sent come from the table and not from the call. The watching
 * methods are live queries on the local database.
 */
#include "features/superadmin/data/repositories/company_license_repository_impl.h"

#include "core/cloud/cloud_sync_service.h"
#include "core/cloud/cloud_write_steps.h"
#include "core/database/app_database.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/tenant/company_license_query.h"
#include "core/utils/password_hash.h"
#include "features/superadmin/domain/company_code_rule.h"
#include "platform/clock.h"

namespace {

const QString kTable = QStringLiteral("company_licenses");

} // namespace

CompanyLicenseRepositoryImpl::CompanyLicenseRepositoryImpl(std::shared_ptr<AppDatabase> database,
                                                           std::shared_ptr<CloudSyncService> cloudSync)
    : _database(std::move(database)), _cloudSync(std::move(cloudSync))
{
}

Stream<QList<CompanyLicense>> CompanyLicenseRepositoryImpl::watchAll()
{
    const CompanyLicensesTable t;
    auto query = _database->select(t);
    // Ties of one name keep the order of their ids.
    query.orderBy({t.companyName.asc(), t.id.asc()});
    return query.watch();
}

Stream<std::optional<CompanyLicense>> CompanyLicenseRepositoryImpl::watchByCompanyCode(QString companyCode)
{
    return watchCompanyLicenseByCode(_database, companyCode);
}

QCoro::Task<void> CompanyLicenseRepositoryImpl::create(QString companyCode, QString companyName,
                                                       std::optional<QString> adminEmail,
                                                       std::optional<QString> adminPassword)
{
    // The coroutine frame keeps this copy, so the repository outlives the awaits below; `this`
    // alone would dangle if the last owner let go while the call is suspended.
    const auto self = shared_from_this();
    // Stands before the hashing, so a refused code ends the task before its first await.
    CompanyCodeRule::check(companyCode);
    std::optional<QString> passwordHash;
    // No password stays none in the row; it is not hashed as an empty text.
    if (adminPassword) {
        passwordHash = co_await PasswordHash::hashAsync(*adminPassword);
    }
    CompanyLicensesCompanion row =
        CompanyLicensesCompanion::insert(companyCode, companyName, Clock::instance().now().toLocalTime());
    row.adminEmail = adminEmail;
    row.adminPassword = passwordHash;
    const qint64 id = co_await _database->insert(row);
    // Started only after the insert has ended, because the push looks the row up by this id.
    UncaughtErrors::runDetached(_pushAndResyncCloud(id));
}

QCoro::Task<void> CompanyLicenseRepositoryImpl::updateDetails(qint64 id, QString companyName,
                                                              std::optional<QString> adminEmail)
{
    const auto self = shared_from_this();
    const CompanyLicensesTable t;
    CompanyLicensesCompanion changes;
    changes.companyName = companyName;
    changes.adminEmail = adminEmail;
    co_await _database->update(changes, t.id.equals(id));
    // The edit leaves the password alone, so the hash is kept out of the push.
    CloudSyncService::pushWithoutWaiting(_pushToCloud(id, false));
}

QCoro::Task<void> CompanyLicenseRepositoryImpl::updateAdminPassword(QString companyCode, QString newPassword)
{
    const auto self = shared_from_this();
    const CompanyLicensesTable t;
    // Exactly one row: none fails here, before anything is written.
    const CompanyLicense row =
        co_await _database->select(t).where(t.companyCode.equals(companyCode)).getSingle();
    CompanyLicensesCompanion changes;
    // Hashing suspends between the lookup and the update; the update goes by the id found above
    // instead of searching for the code again.
    changes.adminPassword = std::optional<QString>(co_await PasswordHash::hashAsync(newPassword));
    co_await _database->update(changes, t.id.equals(row.id));
    CloudSyncService::pushWithoutWaiting(_pushToCloud(row.id));
}

QCoro::Task<void> CompanyLicenseRepositoryImpl::remove(qint64 id)
{
    const auto self = shared_from_this();
    const CompanyLicensesTable t;
    // Read before the deletion, because the cloud step needs the company code and that goes with
    // the row.
    const std::optional<CompanyLicense> row =
        co_await _database->select(t).where(t.id.equals(id)).getSingleOrNull();
    co_await _database->deleteWhere(t, t.id.equals(id));
    if (row) {
        office_sync::startCloudDelete(_cloudSync, _database, row->companyCode, id, kTable);
    }
}

QCoro::Task<bool> CompanyLicenseRepositoryImpl::_pushToCloud(qint64 id, bool includePassword)
{
    const auto self = shared_from_this();
    const CompanyLicensesTable t;
    CompanyLicense row = co_await _database->select(t).where(t.id.equals(id)).getSingle();
    co_return co_await _cloudSync->pushLicense(std::move(row), includePassword);
}

QCoro::Task<void> CompanyLicenseRepositoryImpl::_pushAndResyncCloud(qint64 id)
{
    const auto self = shared_from_this();
    // The sync waits for the push, so the new company is sent before the companies are fetched. A
    // push that throws ends the task here, without the sync.
    co_await _pushToCloud(id);
    co_await _cloudSync->syncCompaniesFromCloud(_database);
}
