/*
 * Gathers the file places of a row into one DocumentFile, so that opening and removing work alike
 * for both kinds of document.
 */
#include "core/documents/document_file.h"

#include "core/cloud/remote_paths.h"
#include "core/utils/document_file_support.h"

DocumentFile documentFileOf(const ClientDocument &document)
{
    // Positional: the values must follow the order of the DocumentFile fields, which are all
    // strings, so the compiler would not notice a swap.
    return {bucket::clientDocuments,
            QString::fromLatin1(kClientDocumentsCacheFolder),
            QString::fromLatin1(kClientDocumentsScratchFolder),
            clientDocumentFolder(document.companyCode, document.clientId),
            document.fileType,
            document.remoteStoragePath};
}

DocumentFile documentFileOf(const CompanyMaterialSafetySheet &sheet)
{
    return {bucket::materialSafetySheets,
            QString::fromLatin1(kMaterialSafetySheetsCacheFolder),
            QString::fromLatin1(kMaterialSafetySheetsScratchFolder),
            materialSafetySheetFolder(sheet.companyCode),
            sheet.fileType,
            sheet.remoteStoragePath};
}
