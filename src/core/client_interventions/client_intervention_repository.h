// The client side's reads of the local database: one client's interventions
// and, for the report of one intervention, its activities, stations and
// warehouse movements, and the company's article catalogue. Read-only: the
// rows arrive through the sync's pulls, and every watch follows them.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/utils/stream.h"

#include <QList>
#include <QString>

class ClientInterventionRepository {
public:
    virtual ~ClientInterventionRepository() = default;

    // The client's interventions, latest first by their scheduled time, or
    // their creation time where none is scheduled; any state, approval or
    // company.
    virtual Stream<QList<Intervention>> watchForClient(qint64 clientId) = 0;
    // The intervention's activities by id.
    virtual Stream<QList<InterventionActivity>> watchActivities(qint64 interventionId) = 0;
    // The intervention's stations, in no particular order.
    virtual Stream<QList<InterventionStation>> watchStations(qint64 interventionId) = 0;
    // The warehouse movements of the intervention, in no particular order.
    virtual Stream<QList<WarehouseMovement>> watchMovements(qint64 interventionId) = 0;
    // The company's catalogue articles, in no particular order.
    virtual Stream<QList<ArticleCatalogItem>> watchArticleCatalog(QString companyCode) = 0;
};
