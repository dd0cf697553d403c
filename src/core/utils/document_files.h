// Names and paths of shared document files (client documents and material
// safety sheets): the folder of the program's files, the base name of an upload, the name of its upload copy,
// its object path in the file store, and the local cached copy derived from a row.
//
// The local path is built from text that arrives with pulled rows, so it is
// sanitised: whatever the remote path and file type hold, the result is a
// plain file name inside the cache folder.
#pragma once

#include <QString>

// The application documents directory: the one folder that holds the local
// database file and every folder of files the program keeps ("documents" in
// the application data location).
QString applicationDocumentsDir();

inline constexpr char kClientDocumentsCacheFolder[] = "client_documents_cache";
inline constexpr char kMaterialSafetySheetsCacheFolder[] = "material_safety_sheets_cache";

// The upload time in milliseconds since the Unix epoch, "_", and the file's
// name with every character outside A-Z, a-z, 0-9, "_", "." and "-" replaced
// by "_" (one "_" per UTF-16 code unit).
QString documentBaseName(qint64 uploadTimeMs, const QString &fileName);

// Whether a file type (extension without the dot, any case) is a photo that is
// uploaded re-encoded as JPEG rather than gzip-compressed.
bool isDocumentPhotoType(const QString &fileType);

// Name of the upload copy: the base name followed by ".jpg" for a photo type,
// else by ".gz".
QString documentUploadName(const QString &baseName, const QString &fileType);

// Object paths in the file store: "<companyCode>/client-documents/<clientId>/<name>"
// and "<companyCode>/material-safety-sheets/<name>".
QString clientDocumentRemotePath(const QString &companyCode, qint64 clientId, const QString &fileName);
QString materialSafetySheetRemotePath(const QString &companyCode, const QString &fileName);

// Local cached copy of a document: in <documentsDir>/<cacheFolder>, the last
// segment of the remote path without its final extension, ".", and the file
// type in lower case. The name keeps one extension: a stem that already ends
// in the file type (the picked name's own ".pdf" in "<ms>_plan.pdf.gz") loses
// it before the type is added, so "<ms>_plan.pdf.gz" is cached as
// "<ms>_plan.pdf".
//
// Sanitising: the type must be 1 to 10 of [a-z0-9] after lower-casing, else
// "bin"; "/" and "\" both end a segment; in the stem every character outside
// A-Z, a-z, 0-9, "_", "." and "-" becomes "_", as do runs of dots and dots at
// its start or end, and a Windows device name gets a leading "_"; an empty stem
// is replaced by "document_" and a hash of the remote path. A stem made by
// documentBaseName passes unchanged.
QString documentLocalCachePath(const QString &documentsDir, const QString &cacheFolder,
                               const QString &fileType, const QString &remotePath);
// The same, under applicationDocumentsDir().
QString documentLocalCachePath(const QString &cacheFolder, const QString &fileType,
                               const QString &remotePath);

// A local copy named after the object itself, sanitised as above: in
// <documentsDir>/<folder>, the stem of the remote path's last segment, ".",
// and `extension`, the stem kept whole (the upload copies of the scratch
// folders, whose names are the objects' own).
QString documentLocalCopyPath(const QString &documentsDir, const QString &folder, const QString &extension,
                              const QString &remotePath);
