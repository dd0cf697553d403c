/*
 * Stores technicians in the local database and passes each change on to the cloud. create and
 * update first await the password hash, then write the row, and only then start the push, so a
 * failure in either earlier step pushes nothing. What the push carries depends on the write: the
 * whole row after create, the changed columns after update and setActive. The watch methods are
 * plain queries on the same table, filtered by company.
 */
#include "core/company_lists/technician_repository_impl.h"

#include "core/cloud/cloud_sync_service.h"
#include "core/cloud/cloud_write_steps.h"
#include "core/company_lists/login_password.h"
#include "core/database/app_database.h"

TechnicianRepositoryImpl::TechnicianRepositoryImpl(std::shared_ptr<AppDatabase> database,
                                                   std::shared_ptr<CloudSyncService> cloudSync)
    : _database(std::move(database)), _cloudSync(std::move(cloudSync))
{
}

QCoro::Task<qint64> TechnicianRepositoryImpl::create(CreateRequest request)
{
    // Holds the repository until this coroutine ends; shared_from_this needs it to be owned by a
    // shared pointer already.
    const auto self = shared_from_this();
    const std::optional<QString> passwordHash = co_await hashedLoginPassword(request.loginPassword);
    TechniciansCompanion::InsertOptions values;
    values.companyCode = request.companyCode;
    values.phoneNumber = request.phoneNumber;
    values.loginEmail = request.loginEmail;
    values.loginPassword = passwordHash;
    values.hireDate = request.hireDate;
    values.isActive = request.isActive;
    // Full name and technician code are passed as arguments of insert, the other values through
    // the options.
    const qint64 id = co_await _database->insert(
        TechniciansCompanion::insert(request.fullName, request.technicianCode, values));
    _pushToCloud(id);
    co_return id;
}

QCoro::Task<void> TechnicianRepositoryImpl::update(UpdateRequest request)
{
    const auto self = shared_from_this();
    const std::optional<QString> passwordHash = co_await hashedLoginPassword(request.loginPassword);
    TechniciansCompanion values;
    values.fullName = request.fullName;
    values.technicianCode = request.technicianCode;
    values.phoneNumber = request.phoneNumber;
    // Assigned without a check, unlike the password below: a request without an e-mail clears the
    // stored one, so a caller that wants to keep it must send it again.
    values.loginEmail = request.loginEmail;
    values.hireDate = request.hireDate;
    values.isActive = request.isActive;
    // Assigning none would overwrite the stored hash, so the column is left unset unless there is
    // a new one.
    if (passwordHash) {
        values.loginPassword = passwordHash;
    }
    const TechniciansTable t;
    co_await _database->update(values, t.id.equals(request.id));
    _pushToCloud(request.id, passwordHash.has_value(), changedColumnsOf(values));
}

QCoro::Task<void> TechnicianRepositoryImpl::setActive(qint64 id, bool active)
{
    const auto self = shared_from_this();
    TechniciansCompanion values;
    values.isActive = active;
    const TechniciansTable t;
    // The push starts only when a row was matched; an unknown id does nothing.
    if (co_await _database->update(values, t.id.equals(id)) > 0) {
        _pushToCloud(id, false, changedColumnsOf(values));
    }
}

QCoro::Task<void> TechnicianRepositoryImpl::remove(qint64 id)
{
    const auto self = shared_from_this();
    // Awaited, so an error it throws reaches the caller through the task.
    co_await office_sync::deleteRowEverywhere<TechniciansTable>(_database, _cloudSync, id);
}

Stream<QList<Technician>> TechnicianRepositoryImpl::watchAll(QString companyCode)
{
    const TechniciansTable t;
    auto query = _database->select(t);
    query.where(t.companyCode.equals(companyCode)).orderBy({t.fullName.asc()});
    return query.watch();
}

Stream<QList<Technician>> TechnicianRepositoryImpl::watchActive(QString companyCode)
{
    const TechniciansTable t;
    auto query = _database->select(t);
    // setActive with false takes a technician out of this list, while watchAll still shows the
    // row.
    query.where(t.companyCode.equals(companyCode) && t.isActive.equals(true)).orderBy({t.fullName.asc()});
    return query.watch();
}

void TechnicianRepositoryImpl::_pushToCloud(qint64 id, bool includePassword, ChangedColumns changed)
{
    const std::shared_ptr<CloudSyncService> cloud = _cloudSync;
    // The push is given the id, not the values just written, and the callback receives the
    // technician's row. It holds its own pointer to the service, so it can outlast the repository.
    office_sync::startPush<TechniciansTable>(
        _database, id, [cloud, includePassword, changed](Technician row) {
            return cloud->pushTechnician(std::move(row), includePassword, changed);
        });
}
