// ClientInterventionRepository over the local database alone: it writes
// nothing and pushes nothing.
#pragma once

#include "core/client_interventions/client_intervention_repository.h"

#include <memory>

// A forward declaration is enough for the shared pointer below; the source file includes the full
// database header, so users of this one need not.
class AppDatabase;

class ClientInterventionRepositoryImpl : public ClientInterventionRepository {
public:
    explicit ClientInterventionRepositoryImpl(std::shared_ptr<AppDatabase> database);

    Stream<QList<Intervention>> watchForClient(qint64 clientId) override;
    Stream<QList<InterventionActivity>> watchActivities(qint64 interventionId) override;
    Stream<QList<InterventionStation>> watchStations(qint64 interventionId) override;
    Stream<QList<WarehouseMovement>> watchMovements(qint64 interventionId) override;
    Stream<QList<ArticleCatalogItem>> watchArticleCatalog(QString companyCode) override;

private:
    // Every watch starts its select from this database; the class keeps no other state, so calls
    // do not affect one another.
    std::shared_ptr<AppDatabase> _database;
};
