// The providers of the client side: the read-only repository, one stream
// family per watch, the client row by id and whether a company is
// suspended. Family arguments are compared by value: one member per id or
// code. Nothing here disposes itself: once read, a provider (and each family
// member) lives as long as the container.
#pragma once

#include "core/database/app_database_provider.h"
#include "core/providers/providers.h"
#include "core/tenant/company_license_by_code_provider.h"
#include "features/client/data/repositories/client_intervention_repository_impl.h"

#include <memory>
#include <optional>

inline const Provider<std::shared_ptr<ClientInterventionRepository>> clientInterventionRepositoryProvider(
    [](Ref ref) -> std::shared_ptr<ClientInterventionRepository> {
        return std::make_shared<ClientInterventionRepositoryImpl>(ref.watch(appDatabaseProvider));
    },
    {.name = "clientInterventionRepositoryProvider"});

// The client's interventions, latest first.
inline const StreamProviderFamily<QList<Intervention>, qint64> clientInterventionsProvider(
    [](Ref ref, const qint64 &clientId) {
        return ref.watch(clientInterventionRepositoryProvider)->watchForClient(clientId);
    },
    {.name = "clientInterventionsProvider"});

// The intervention's activities by id.
inline const StreamProviderFamily<QList<InterventionActivity>, qint64> clientInterventionActivitiesProvider(
    [](Ref ref, const qint64 &interventionId) {
        return ref.watch(clientInterventionRepositoryProvider)->watchActivities(interventionId);
    },
    {.name = "clientInterventionActivitiesProvider"});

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

// The clients row of that id, or none (also once it is deleted); no company
// filter.
inline const StreamProviderFamily<std::optional<Client>, qint64> clientByIdProvider(
    [](Ref ref, const qint64 &clientId) {
        const auto database = ref.watch(appDatabaseProvider);
        const ClientsTable t;
        auto query = database->select(t);
        query.where(t.id.equals(clientId));
        return query.watchSingleOrNull();
    },
    {.name = "clientByIdProvider"});

// True only while the company's registry row has a deletion scheduled; false
// while the row loads, without a row, and without a date (a failure keeps
// the last row read).
inline const ProviderFamily<bool, QString> isTenantSuspendedProvider(
    [](Ref ref, const QString &companyCode) {
        const AsyncValue<std::optional<CompanyLicense>> row = ref.watch(companyLicenseByCodeProvider(companyCode));
        return row.hasValue() && row.value() && row.value()->deletionScheduledFor.has_value();
    },
    {.name = "isTenantSuspendedProvider"});
