// The company's clients, technicians and custom activity types as the office,
// the campaign, the technician and the ticket screens all watch them: the
// repositories, each built once from the shared services, the watched lists,
// and one technician or client row by id. Every list follows the signed-in
// company through currentCompanyCodeProvider, so a change of session rebuilds
// it and subscribes anew; the repositories stay. Nothing here disposes
// itself: once read, a provider lives as long as the container.
#pragma once

#include "core/cloud/cloud_sync_service_provider.h"
#include "core/company_lists/client_repository_impl.h"
#include "core/company_lists/custom_activity_repository.h"
#include "core/company_lists/technician_repository_impl.h"
#include "core/database/app_database_provider.h"
#include "core/documents/document_providers.h"
#include "core/providers/providers.h"
#include "core/session/session_providers.h"
#include "core/utils/mapped_stream.h"

#include <QStringList>

#include <memory>
#include <optional>

inline const Provider<std::shared_ptr<ClientRepository>> clientRepositoryProvider(
    [](Ref ref) -> std::shared_ptr<ClientRepository> {
        return std::make_shared<ClientRepositoryImpl>(ref.watch(appDatabaseProvider),
                                                      ref.watch(cloudSyncServiceProvider),
                                                      ref.watch(clientDocumentRepositoryProvider));
    },
    {.name = "clientRepositoryProvider"});

inline const Provider<std::shared_ptr<TechnicianRepository>> technicianRepositoryProvider(
    [](Ref ref) -> std::shared_ptr<TechnicianRepository> {
        return std::make_shared<TechnicianRepositoryImpl>(ref.watch(appDatabaseProvider),
                                                          ref.watch(cloudSyncServiceProvider));
    },
    {.name = "technicianRepositoryProvider"});

inline const Provider<std::shared_ptr<CustomActivityRepository>> customActivityRepositoryProvider(
    [](Ref ref) {
        return std::make_shared<CustomActivityRepository>(ref.watch(appDatabaseProvider),
                                                          ref.watch(cloudSyncServiceProvider));
    },
    {.name = "customActivityRepositoryProvider"});

inline const StreamProvider<QList<Client>> clientsProvider(
    [](Ref ref) {
        return ref.watch(clientRepositoryProvider)->watchAll(ref.watch(currentCompanyCodeProvider));
    },
    {.name = "clientsProvider"});

// The full names of the company's active technicians, by name: the choices of
// the scheduling dialog.
inline const StreamProvider<QStringList> activeTechnicianNamesProvider(
    [](Ref ref) {
        return mapStream<QStringList, QList<Technician>>(
            ref.watch(technicianRepositoryProvider)->watchActive(ref.watch(currentCompanyCodeProvider)),
            [](const QList<Technician> &technicians) {
                QStringList names;
                for (const Technician &technician : technicians) {
                    names.append(technician.fullName);
                }
                return names;
            });
    },
    {.name = "activeTechnicianNamesProvider"});

inline const StreamProvider<QList<CustomActivityType>> customActivityTypesProvider(
    [](Ref ref) {
        return ref.watch(customActivityRepositoryProvider)->watch(ref.watch(currentCompanyCodeProvider));
    },
    {.name = "customActivityTypesProvider"});

// One technician row by id, whatever its company (ids are unique across
// companies), or none while no row has the id (also after its deletion).
inline const StreamProviderFamily<std::optional<Technician>, qint64> technicianByIdProvider(
    [](Ref ref, const qint64 &id) {
        const auto database = ref.watch(appDatabaseProvider);
        const TechniciansTable t;
        auto query = database->select(t);
        query.where(t.id.equals(id));
        return query.watchSingleOrNull();
    },
    {.name = "technicianByIdProvider"});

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
