// Where the files of one document or safety sheet are: its bucket, the
// folders of this device, the row's own folder in the file store, its type
// and its object path. Everything but the folders comes from the row, which
// may have arrived from the backend: the helpers that use it check the path
// against the folder and sanitise every local name.
#pragma once

#include "core/database/tables/database_tables.h"

#include <QString>

struct DocumentFile {
    QString bucket;
    QString cacheFolder;
    QString scratchFolder;
    // "<company>/client-documents/<clientId>/" or "<company>/material-safety-sheets/".
    QString folder;
    QString fileType;
    QString remotePath;
};

DocumentFile documentFileOf(const ClientDocument &document);
DocumentFile documentFileOf(const CompanyMaterialSafetySheet &sheet);
