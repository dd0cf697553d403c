// Opening a document or safety sheet for reading: the cached file when this
// device has it, else the stored copy downloaded into the cache first
// (un-gzipped when its path ends in ".gz"), then handed to the system as a
// "file:" address. A PDF the system cannot open (no viewer installed) is left
// to the program's own PDF view. The answer tells the calling view what to
// show.
//
// Rows arrive from the backend, so nothing is fetched or opened for a type
// the program does not upload itself (pdf and the photo types) or for an
// object outside the row's own folder.
#pragma once

#include "core/cloud/supabase_storage_service.h"
#include "core/documents/document_file.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

// The ceiling of a downloaded document once gunzipped, as for the pull's
// downloads.
inline constexpr qint64 kMaxOpenedDocumentBytes = SupabaseStorageService::kMaxDocumentBytes;

enum class DocumentOpenResult {
    opened,
    // The system refused a PDF, which is in the cache
    // (documentLocalCachePath): the program shows it in its own view.
    viewInProgram,
    // The type is not one the program opens, the stored copy is damaged, or
    // the system refused a file that is no PDF (docsOpenFailed).
    openFailed,
    // Not cached and the download got no answer (docsNotOffline).
    notOffline,
    // Not cached and the file service refused the download: no permission
    // (docsDownloadRefused).
    downloadRefused,
    // Not cached and the stored copy is not in the file service
    // (docsMissingInCloud).
    missingInCloud,
    // Not cached and the download failed on the server's side for another
    // reason (docsDownloadFailed).
    downloadFailed,
};

// documentsDir: the application documents directory; maxBytes: the ceiling
// of a downloaded copy once gunzipped.
QCoro::Task<DocumentOpenResult> openDocumentFile(std::shared_ptr<CloudFiles> files, DocumentFile file,
                                                 QString documentsDir,
                                                 qint64 maxBytes = kMaxOpenedDocumentBytes);
