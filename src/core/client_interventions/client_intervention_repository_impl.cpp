// The client side's watched selects.
#include "core/client_interventions/client_intervention_repository_impl.h"

#include "core/database/app_database.h"

// The repository shares ownership of the database, which therefore stays alive at least as long as
// the repository.
ClientInterventionRepositoryImpl::ClientInterventionRepositoryImpl(std::shared_ptr<AppDatabase> database)
    : _database(std::move(database))
{
}

Stream<QList<Intervention>> ClientInterventionRepositoryImpl::watchForClient(qint64 clientId)
{
    const InterventionsTable t;
    // The table object supplies the column names and conditions for the query, and watch() at the
    // end turns the select into a stream.
    auto query = _database->select(t);
    // An intervention without a scheduled time takes its place by its
    // creation time; the id keeps equal times in one fixed order.
    const OrderingTerm latestFirst{QStringLiteral("COALESCE(%1, %2) DESC")
                                       .arg(t.scheduledAt.qualifiedSql(), t.createdAt.qualifiedSql())};
    // For example, an unscheduled intervention created on 5 May stands between one scheduled for 6
    // May and one for 4 May. Of two with the same time, the higher id comes first.
    query.where(t.clientId.equals(clientId)).orderBy({latestFirst, t.id.desc()});
    return query.watch();
}

Stream<QList<InterventionActivity>> ClientInterventionRepositoryImpl::watchActivities(qint64 interventionId)
{
    const InterventionActivitiesTable t;
    auto query = _database->select(t);
    // Sorting by id gives a repeatable order that does not depend on how the database happens to
    // read the rows.
    query.where(t.interventionId.equals(interventionId)).orderBy({t.id.asc()});
    return query.watch();
}

Stream<QList<InterventionStation>> ClientInterventionRepositoryImpl::watchStations(qint64 interventionId)
{
    const InterventionStationsTable t;
    auto query = _database->select(t);
    // No order is set here, so a caller that shows the stations in sequence must sort them itself.
    query.where(t.interventionId.equals(interventionId));
    return query.watch();
}

Stream<QList<WarehouseMovement>> ClientInterventionRepositoryImpl::watchMovements(qint64 interventionId)
{
    const WarehouseMovementsTable t;
    auto query = _database->select(t);
    query.where(t.interventionId.equals(interventionId));
    return query.watch();
}

Stream<QList<ArticleCatalogItem>> ClientInterventionRepositoryImpl::watchArticleCatalog(QString companyCode)
{
    const ArticleCatalogItemsTable t;
    auto query = _database->select(t);
    // The code is compared as given, without trimming or a change of case beforehand.
    query.where(t.companyCode.equals(companyCode));
    return query.watch();
}
