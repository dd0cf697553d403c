// Preparing document uploads, icons, openable types, object folders and the
// document picker.
#include "core/utils/document_file_support.h"

#include "core/utils/atomic_file.h"
#include "core/utils/gzip_bytes.h"
#include "core/utils/image_compression.h"
#include "platform/file_picker.h"

#include <QDir>
#include <QFileInfo>
#include <QThreadPool>
#include <QtConcurrent>

#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace {

// The content types of the two kinds of upload copy ("jpg" and "gz" in the
// file store's extension table).
const QString kJpegContentType = QStringLiteral("image/jpeg");
const QString kGzipContentType = QStringLiteral("application/gzip");

// Only the folder part is normalised. The name is appended as it stands, so callers must pass a
// plain file name.
QString pathIn(const QString &documentsDir, const QString &folder, const QString &name)
{
    return QDir::cleanPath(documentsDir + QLatin1Char('/') + folder) + QLatin1Char('/') + name;
}

// An empty segment comes from a leading, doubled or trailing slash, so rejecting it also rejects a
// path that names a folder instead of an object.
bool isUnsafeSegment(const QString &segment)
{
    if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String("..")) {
        return true;
    }
    return std::any_of(segment.begin(), segment.end(), [](QChar c) {
        return c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f;
    });
}

} // namespace

// The parameters are taken by value because the coroutine goes on using them after its first
// suspension, when references to the caller's arguments could already be dangling.
QCoro::Task<PreparedDocumentUpload> prepareDocumentUpload(QString documentsDir, QString cacheFolder,
                                                          QString fileType, QByteArray bytes,
                                                          std::function<QString(QString)> remotePathOf,
                                                          QString baseName, QString scratchFolder)
{
    const QString type = fileType.toLower();
    const bool photo = isDocumentPhotoType(type);
    QByteArray uploadBytes;
    if (photo) {
        uploadBytes = co_await compressPhotoBytes(bytes);
    } else {
        // The lambda holds its own copy of the byte array, which shares the data, so the original
        // stays available for the cached copy written below.
        QFuture<QByteArray> zipped =
            QtConcurrent::run(QThreadPool::globalInstance(), [bytes] { return compressBytesToGzip(bytes); });
        uploadBytes = co_await zipped;
    }
    const QString uploadName = documentUploadName(baseName, type);
    // The object path depends on the upload name, so this must follow documentUploadName. Base
    // name "5_a.pdf" with type "pdf" gives "5_a.pdf.gz" as the upload name, and the cached copy
    // then becomes "5_a.pdf".
    PreparedDocumentUpload prepared{remotePathOf(uploadName), pathIn(documentsDir, scratchFolder, uploadName),
                                    photo ? kJpegContentType : kGzipContentType};
    // Where every device looks for the file of the stored row.
    co_await writeFileAtomically(documentLocalCachePath(documentsDir, cacheFolder, type, prepared.remotePath),
                                 bytes);
    // Reached only once the cached copy is complete: if that write throws, this call leaves no
    // upload copy behind.
    co_await writeFileAtomically(prepared.localPath, uploadBytes);
    co_return prepared;
}

// Finds the scratch file again from the object path alone. For ".../5_a.pdf.gz" the extension is
// "gz" and the stem "5_a.pdf", which gives back the "5_a.pdf.gz" that prepareDocumentUpload wrote.
// A name without an extension passes an empty one on, which becomes "bin".
QString documentUploadCopyPath(const QString &documentsDir, const QString &scratchFolder,
                               const QString &remotePath)
{
    const QString name = remotePath.section(QLatin1Char('/'), -1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot > 0 ? name.mid(dot + 1) : QString();
    return documentLocalCopyPath(documentsDir, scratchFolder, extension, remotePath);
}

QString iconForDocumentFileType(const QString &fileType)
{
    const QString type = fileType.toLower();
    if (type == QLatin1String("pdf")) {
        return QStringLiteral("picture_as_pdf");
    }
    return isDocumentPhotoType(type) ? QStringLiteral("image") : QStringLiteral("description");
}

bool isOpenableDocumentType(const QString &fileType)
{
    const QString type = fileType.toLower();
    return type == QLatin1String("pdf") || isDocumentPhotoType(type);
}

// The empty file name leaves the path ending in "/", the form isRemotePathInFolder requires of a
// folder.
QString clientDocumentFolder(const QString &companyCode, qint64 clientId)
{
    return clientDocumentRemotePath(companyCode, clientId, QString());
}

QString materialSafetySheetFolder(const QString &companyCode)
{
    return materialSafetySheetRemotePath(companyCode, QString());
}

bool isRemotePathInFolder(const QString &remotePath, const QString &folder)
{
    // Without the closing slash, a folder ending in "/7" would also match objects of client 70.
    if (!folder.endsWith(QLatin1Char('/')) || !remotePath.startsWith(folder)) {
        return false;
    }
    const QStringList segments = remotePath.split(QLatin1Char('/'));
    // The folder "C1/client-documents/7/" has three slashes, so the path must have four segments.
    // "C1/client-documents/7/x/a.gz" has five and is refused.
    if (segments.size() != folder.count(QLatin1Char('/')) + 1) {
        return false;
    }
    // The folder's own segments are tested too, so a row with an empty company code is refused for
    // its empty first segment.
    return std::none_of(segments.begin(), segments.end(), isUnsafeSegment);
}

QCoro::Task<std::optional<PickedDocumentFile>> pickDocumentFile()
{
    FilePickRequest request;
    request.extensions = {QStringLiteral("pdf"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                          QStringLiteral("png"), QStringLiteral("webp")};
    const std::optional<PickedFile> picked = co_await FilePicker::instance().pickFile(request);
    if (!picked) {
        co_return std::nullopt;
    }
    const QFileInfo info(picked->path);
    const QString extension = info.suffix().toLower();
    co_return PickedDocumentFile{picked->bytes, info.fileName(),
                                 extension.isEmpty() ? QStringLiteral("pdf") : extension};
}
