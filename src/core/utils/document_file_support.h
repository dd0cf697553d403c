// The file side of client documents and material safety sheets beside their
// names (document_files.h): preparing the two local files of an upload, the
// icon of a file type, the types the program opens, the folder an object
// path must lie in, and the file picker of the upload dialogs.
//
// Not here: opening a document (it may download, so it lives with the
// documents feature) and the queue that sends the upload copy.
#pragma once

#include "core/utils/document_files.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

inline constexpr char kClientDocumentsScratchFolder[] = "client_documents_upload_scratch";
inline constexpr char kMaterialSafetySheetsScratchFolder[] = "material_safety_sheets_upload_scratch";

// The copy to send: its object path, its local file and its content type.
struct PreparedDocumentUpload {
    QString remotePath;
    QString localPath;
    QString contentType;
};

// A file the user chose: all its bytes, its name, its lower-case extension
// ("pdf" when it has none).
struct PickedDocumentFile {
    QByteArray bytes;
    QString name;
    QString extension;
};

// Writes the picked bytes unchanged to the document's cached copy
// (documentLocalCachePath of the object path: <baseName>.<type> with one
// extension)
// and the upload copy to <documentsDir>/<scratchFolder>/<upload name>: for a
// photo type the JPEG of compressPhotoBytes (bytes it cannot decode are sent
// unchanged) under "<baseName>.jpg", else the gzip of the bytes under
// "<baseName>.gz". Compression and writing run off the UI thread; each file
// is written atomically. remotePathOf maps the upload name to the object path.
// A file that cannot be written fails the task; a file already written stays.
QCoro::Task<PreparedDocumentUpload> prepareDocumentUpload(QString documentsDir, QString cacheFolder,
                                                          QString fileType, QByteArray bytes,
                                                          std::function<QString(QString)> remotePathOf,
                                                          QString baseName, QString scratchFolder);

// The local upload copy of an object path, built like the cached file's path
// (sanitised, inside the scratch folder): the stem of the path's last segment
// and its own extension.
QString documentUploadCopyPath(const QString &documentsDir, const QString &scratchFolder,
                               const QString &remotePath);

// Material icon name for a file type: "picture_as_pdf" for pdf, "image" for a
// photo type, "description" otherwise.
QString iconForDocumentFileType(const QString &fileType);

// Whether the program hands a file of this type to the system: the types it
// uploads itself (pdf and the photo types). Rows arrive from the backend, so
// any other type (a program, a script) is never opened.
bool isOpenableDocumentType(const QString &fileType);

// The folder every object of a row must lie in:
// "<companyCode>/client-documents/<clientId>/" and "<companyCode>/material-safety-sheets/".
QString clientDocumentFolder(const QString &companyCode, qint64 clientId);
QString materialSafetySheetFolder(const QString &companyCode);

// Whether the object path lies directly in that folder (one more segment) and
// none of its segments is empty, "." or "..", nor holds a backslash or a
// control character.
bool isRemotePathInFolder(const QString &remotePath, const QString &folder);

// The system's open dialog for one pdf, jpg, jpeg, png or webp file (through
// the process-wide FilePicker); none when cancelled. A file that cannot be
// read fails with FilePickError.
QCoro::Task<std::optional<PickedDocumentFile>> pickDocumentFile();
