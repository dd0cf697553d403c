// The providers of the file queue: the one service, built from the backend
// client and the local database, the stream of its queue rows and the stream
// of upload progress.
#pragma once

#include "core/cloud/supabase_client_provider.h"
#include "core/cloud/supabase_storage_service.h"
#include "core/database/app_database_provider.h"
#include "core/providers/stream_provider.h"
#include "core/utils/document_files.h"

inline const Provider<std::shared_ptr<SupabaseStorageService>> supabaseStorageServiceProvider(
    [](Ref ref) {
        return std::make_shared<SupabaseStorageService>(
            ref.watch(appDatabaseProvider), CloudFiles::forBackend(ref.watch(supabaseClientProvider)),
            applicationDocumentsDir());
    },
    {.name = "supabaseStorageServiceProvider"});

inline const StreamProvider<QList<PendingUpload>>
    pendingUploadsProvider([](Ref ref) { return ref.watch(supabaseStorageServiceProvider)->watchQueue(); },
                           {.name = "pendingUploadsProvider"});

inline const StreamProvider<SupabaseStorageService::ProgressMap> uploadProgressProvider(
    [](Ref ref) { return ref.watch(supabaseStorageServiceProvider)->watchUploadProgress(); },
    {.name = "uploadProgressProvider"});
