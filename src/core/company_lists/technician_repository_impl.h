// TechnicianRepository over the local database and the cloud sync. Create
// through std::make_shared: a running operation keeps the repository alive.
#pragma once

#include "core/cloud/changed_columns.h"
#include "core/company_lists/technician_repository.h"

#include <memory>

class AppDatabase;
class CloudSyncService;

class TechnicianRepositoryImpl : public TechnicianRepository,
                                 public std::enable_shared_from_this<TechnicianRepositoryImpl> {
public:
    TechnicianRepositoryImpl(std::shared_ptr<AppDatabase> database,
                             std::shared_ptr<CloudSyncService> cloudSync);

    QCoro::Task<qint64> create(CreateRequest request) override;
    QCoro::Task<void> update(UpdateRequest request) override;
    QCoro::Task<void> setActive(qint64 id, bool active) override;
    QCoro::Task<void> remove(qint64 id) override;
    Stream<QList<Technician>> watchAll(QString companyCode) override;
    Stream<QList<Technician>> watchActive(QString companyCode) override;

private:
    // Starts the push of the stored row without waiting: the whole row after
    // an insert, the columns an update changed after an update. The password
    // hash travels only when the write set a new password, so the cloud row
    // keeps its hash otherwise.
    void _pushToCloud(qint64 id, bool includePassword = true, ChangedColumns changed = {});

    std::shared_ptr<AppDatabase> _database;
    std::shared_ptr<CloudSyncService> _cloudSync;
};
