// The client side's reads that the report preview shares with the client's
// own pages: the read-only repository, and the stations, the warehouse
// movements and the article catalogue of a report, one stream family per
// watch. Family arguments are compared by value: one member per id or code.
// Nothing here disposes itself: once read, a provider (and each family
// member) lives as long as the container.
#pragma once

#include "core/client_interventions/client_intervention_repository_impl.h"
#include "core/database/app_database_provider.h"
#include "core/providers/providers.h"

#include <memory>

inline const Provider<std::shared_ptr<ClientInterventionRepository>> clientInterventionRepositoryProvider(
    [](Ref ref) -> std::shared_ptr<ClientInterventionRepository> {
        return std::make_shared<ClientInterventionRepositoryImpl>(ref.watch(appDatabaseProvider));
    },
    {.name = "clientInterventionRepositoryProvider"});

inline const StreamProviderFamily<QList<InterventionStation>, qint64> clientInterventionStationsProvider(
    [](Ref ref, const qint64 &interventionId) {
        return ref.watch(clientInterventionRepositoryProvider)->watchStations(interventionId);
    },
    {.name = "clientInterventionStationsProvider"});

inline const StreamProviderFamily<QList<WarehouseMovement>, qint64> clientInterventionMovementsProvider(
    [](Ref ref, const qint64 &interventionId) {
        return ref.watch(clientInterventionRepositoryProvider)->watchMovements(interventionId);
    },
    {.name = "clientInterventionMovementsProvider"});

inline const StreamProviderFamily<QList<ArticleCatalogItem>, QString> clientArticleCatalogProvider(
    [](Ref ref, const QString &companyCode) {
        return ref.watch(clientInterventionRepositoryProvider)->watchArticleCatalog(companyCode);
    },
    {.name = "clientArticleCatalogProvider"});
