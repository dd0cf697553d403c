// The watched lists of the office workspace and the office shell's section
// index. Every list follows the signed-in company through
// currentCompanyCodeProvider, so a change of session rebuilds it and
// subscribes anew; the repositories stay. Nothing here disposes itself: once
// read, a provider (and each family member, one per key) lives as long as the
// container.
#pragma once

// officeShellTabIndexProvider is with the other shells' section state.
#include "core/router/shell_navigation.h"

#include "core/providers/providers.h"
#include "core/session/session_providers.h"
#include "features/office/presentation/providers/mapped_stream.h"
#include "features/office/presentation/providers/office_repository_providers.h"

#include <QStringList>

#include <optional>

inline const StreamProvider<QList<Client>> clientsProvider(
    [](Ref ref) {
        return ref.watch(clientRepositoryProvider)->watchAll(ref.watch(currentCompanyCodeProvider));
    },
    {.name = "clientsProvider"});

inline const StreamProvider<QList<Technician>> techniciansProvider(
    [](Ref ref) {
        return ref.watch(technicianRepositoryProvider)->watchAll(ref.watch(currentCompanyCodeProvider));
    },
    {.name = "techniciansProvider"});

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

inline const StreamProvider<QList<ArticleCatalogItem>> articlesProvider(
    [](Ref ref) {
        return ref.watch(articleRepositoryProvider)->watchAll(ref.watch(currentCompanyCodeProvider));
    },
    {.name = "articlesProvider"});

inline const StreamProvider<QList<CustomActivityType>> customActivityTypesProvider(
    [](Ref ref) {
        return ref.watch(customActivityRepositoryProvider)->watch(ref.watch(currentCompanyCodeProvider));
    },
    {.name = "customActivityTypesProvider"});

inline const StreamProvider<QList<CompanyVehicle>> vehiclesProvider(
    [](Ref ref) {
        return ref.watch(vehicleRepositoryProvider)->watchAll(ref.watch(currentCompanyCodeProvider));
    },
    {.name = "vehiclesProvider"});

// The contracted stations of one client, by client id.
inline const StreamProviderFamily<QList<ClientContractStation>, qint64> clientContractStationsProvider(
    [](Ref ref, const qint64 &clientId) {
        return ref.watch(clientContractStationRepositoryProvider)->watchForClient(clientId);
    },
    {.name = "clientContractStationsProvider"});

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
