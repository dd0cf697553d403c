// The providers of client documents and material safety sheets: the two
// repositories, one client's documents, their unread count (the badge of the
// portal's documents tab) and those visible to technicians, and the sheets of
// the signed-in user's company (built again with a new query when the
// session changes). Family arguments are compared by value: one member per
// client. Nothing here disposes itself.
#pragma once

#include "core/cloud/cloud_sync_service_provider.h"
#include "core/cloud/supabase_storage_service_provider.h"
#include "core/database/app_database_provider.h"
#include "core/documents/client_document_repository_impl.h"
#include "core/documents/material_safety_sheet_repository_impl.h"
#include "core/providers/providers.h"
#include "core/session/session_providers.h"

#include <memory>

inline const Provider<std::shared_ptr<ClientDocumentRepository>> clientDocumentRepositoryProvider(
    [](Ref ref) -> std::shared_ptr<ClientDocumentRepository> {
        return std::make_shared<ClientDocumentRepositoryImpl>(ref.watch(appDatabaseProvider),
                                                              ref.watch(cloudSyncServiceProvider),
                                                              ref.watch(supabaseStorageServiceProvider));
    },
    {.name = "clientDocumentRepositoryProvider"});

// The client's documents, newest first.
inline const StreamProviderFamily<QList<ClientDocument>, qint64> clientDocumentsProvider(
    [](Ref ref, const qint64 &clientId) {
        return ref.watch(clientDocumentRepositoryProvider)->watchForClient(clientId);
    },
    {.name = "clientDocumentsProvider"});

// How many of the client's documents the client has not opened.
inline const StreamProviderFamily<int, qint64> clientDocumentsUnreadCountProvider(
    [](Ref ref, const qint64 &clientId) {
        return ref.watch(clientDocumentRepositoryProvider)->watchUnreadCount(clientId);
    },
    {.name = "clientDocumentsUnreadCountProvider"});

// The client's documents offered to technicians, newest first.
inline const StreamProviderFamily<QList<ClientDocument>, qint64> clientDocumentsVisibleToTechnicianProvider(
    [](Ref ref, const qint64 &clientId) {
        return ref.watch(clientDocumentRepositoryProvider)->watchVisibleToTechnician(clientId);
    },
    {.name = "clientDocumentsVisibleToTechnicianProvider"});

inline const Provider<std::shared_ptr<MaterialSafetySheetRepository>> materialSafetySheetRepositoryProvider(
    [](Ref ref) -> std::shared_ptr<MaterialSafetySheetRepository> {
        return std::make_shared<MaterialSafetySheetRepositoryImpl>(ref.watch(appDatabaseProvider),
                                                                   ref.watch(cloudSyncServiceProvider),
                                                                   ref.watch(supabaseStorageServiceProvider));
    },
    {.name = "materialSafetySheetRepositoryProvider"});

// The sheets of the signed-in user's company, newest first.
inline const StreamProvider<QList<CompanyMaterialSafetySheet>> materialSafetySheetsProvider(
    [](Ref ref) {
        return ref.watch(materialSafetySheetRepositoryProvider)
            ->watchAll(ref.watch(currentCompanyCodeProvider));
    },
    {.name = "materialSafetySheetsProvider"});
