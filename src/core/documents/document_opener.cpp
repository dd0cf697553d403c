/*
 * Turns a document row's file into something the user can read, downloading it only when the cache
 * lacks it. The type and the object path are checked before any local path is built or request
 * sent. A download lands in a scratch file beside the cache path, is unpacked or renamed on a
 * worker thread, and its outcome is mapped to the answer for the view. The cached file then goes
 * to the system, and a PDF it does not accept is left to the program's own view.
 */
#include "core/documents/document_opener.h"

#include "core/cloud/cloud_files.h"
#include "core/cloud/cloud_files_exception.h"
#include "core/cloud/error_description.h"
#include "core/utils/document_file_support.h"
#include "core/utils/gzip_bytes.h"
#include "platform/url_launcher.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QThreadPool>
#include <QUrl>
#include <QtConcurrent>

#include <qcoro/qcorofuture.h>

namespace {

void print(const QString &line)
{
    qDebug().noquote() << line;
}

// The outcome of filling the cache. Everything but stored ends the opening; damaged also covers a
// scratch file that could not be created.
enum class Fetch { stored, offline, refused, missing, failed, damaged };

// What a failed download tells the user, by the failure's code: no answer,
// a refusal (401, 403, "forbidden", ...), a missing object (404,
// "not_found"), or anything else the server answered.
Fetch fetchFailure(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const CloudFilesException &error) {
        if (error.isOffline()) {
            // Tested first, as without an answer there is no status to judge by.
            return Fetch::offline;
        }
        // Zero stands for no status and matches none of the codes below, so the error text alone
        // decides then.
        const int status = error.status().value_or(0);
        if (status == 404 || error.error() == QLatin1String("not_found")) {
            return Fetch::missing;
        }
        if (status == 401 || status == 403 || error.error() == QLatin1String("forbidden") ||
            error.error() == QLatin1String("unauthorized")) {
            return Fetch::refused;
        }
        return Fetch::failed;
    } catch (...) {
        // An answer without a usable address, a download that could not be written.
        return Fetch::failed;
    }
}

// A new empty file in the folder for a download to land in.
std::optional<QString> scratchFileIn(const QString &folder)
{
    if (!QDir().mkpath(folder)) {
        return std::nullopt;
    }
    // Created beside the cache path, so the later move stays within one folder and need not copy
    // across file systems.
    QTemporaryFile scratch(folder + QStringLiteral("/.download-XXXXXX"));
    // Otherwise the destructor would delete the file on return. From here on the caller has to
    // remove it.
    scratch.setAutoRemove(false);
    if (!scratch.open()) {
        return std::nullopt;
    }
    return scratch.fileName();
}

// Moves the downloaded body to the cache path, gunzipped within the ceiling
// when asked; the cache path appears only complete. Runs on a worker.
bool landBody(const QString &scratch, const QString &cachePath, bool gunzip, qint64 maxBytes)
{
    if (gunzip) {
        try {
            // The ceiling applies to the unpacked size, so a small archive cannot fill the disk.
            decompressGzipFile(scratch, cachePath, maxBytes);
        } catch (const std::exception &error) {
            print(QStringLiteral("[StorageQueue] Documento scaricato non valido, non aperto: %1")
                      .arg(QString::fromUtf8(error.what())));
            return false;
        }
        return true;
    }
    // QFile::rename does not overwrite, so an existing file at the target would make it fail.
    QFile::remove(cachePath);
    return QFile::rename(scratch, cachePath);
}

QCoro::Task<Fetch> fetchIntoCache(std::shared_ptr<CloudFiles> files, DocumentFile file, QString cachePath,
                                  qint64 maxBytes)
{
    const std::optional<QString> scratch = scratchFileIn(QFileInfo(cachePath).absolutePath());
    if (!scratch) {
        co_return Fetch::damaged;
    }
    std::exception_ptr failure;
    try {
        co_await files->downloadToFile(file.bucket, file.remotePath, *scratch);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // A failed download may have left part of the body in the scratch file.
        QFile::remove(*scratch);
        print(
            QStringLiteral("[StorageQueue] Download del documento non riuscito: bucket=%1 remotePath=%2: %3")
                .arg(file.bucket, file.remotePath, errorText(failure)));
        co_return fetchFailure(failure);
    }
    // Judged by the object path and not by the file type: "plan.pdf.GZ" is unpacked although its
    // type is pdf.
    const bool gunzip = file.remotePath.toLower().endsWith(QLatin1String(".gz"));
    const QString body = *scratch;
    // Unpacking and file moves can take long, so they run in the thread pool while this coroutine
    // is suspended. The lambda owns copies of all it uses.
    QFuture<bool> landing =
        QtConcurrent::run(QThreadPool::globalInstance(), [body, cachePath, gunzip, maxBytes] {
            return landBody(body, cachePath, gunzip, maxBytes);
        });
    const bool landed = co_await landing;
    // After a rename the scratch file is already gone and this does nothing; after unpacking or a
    // failure it clears the leftover.
    QFile::remove(body);
    co_return landed ? Fetch::stored : Fetch::damaged;
}

} // namespace

QCoro::Task<DocumentOpenResult> openDocumentFile(std::shared_ptr<CloudFiles> files, DocumentFile file,
                                                 QString documentsDir, qint64 maxBytes)
{
    if (!isOpenableDocumentType(file.fileType)) {
        print(QStringLiteral("[StorageQueue] Tipo di documento non apribile (%1): %2")
                  .arg(file.fileType, file.remotePath));
        co_return DocumentOpenResult::openFailed;
    }
    // Checked even when a cached copy exists, so a row pointing outside its folder opens nothing
    // at all.
    if (!isRemotePathInFolder(file.remotePath, file.folder)) {
        print(QStringLiteral("[StorageQueue] Percorso fuori dalla cartella %1, documento non aperto: %2")
                  .arg(file.folder, file.remotePath));
        co_return DocumentOpenResult::openFailed;
    }
    const QString cachePath =
        documentLocalCachePath(documentsDir, file.cacheFolder, file.fileType, file.remotePath);
    // A file already in the cache is opened without any request, which is why documents read
    // before also open offline.
    if (!QFileInfo(cachePath).isFile()) {
        switch (co_await fetchIntoCache(files, file, cachePath, maxBytes)) {
        case Fetch::stored:
            break;
        case Fetch::offline:
            co_return DocumentOpenResult::notOffline;
        case Fetch::refused:
            co_return DocumentOpenResult::downloadRefused;
        case Fetch::missing:
            co_return DocumentOpenResult::missingInCloud;
        case Fetch::failed:
            co_return DocumentOpenResult::downloadFailed;
        case Fetch::damaged:
            co_return DocumentOpenResult::openFailed;
        }
    }
    // Stays false when openUrl throws, so an exception and a plain refusal lead to the same steps
    // below.
    bool accepted = false;
    try {
        accepted = co_await UrlLauncher::instance().openUrl(QUrl::fromLocalFile(cachePath));
    } catch (const std::exception &error) {
        print(QStringLiteral("[StorageQueue] Il sistema non apre il documento %1: %2")
                  .arg(cachePath, QString::fromUtf8(error.what())));
    }
    if (accepted) {
        co_return DocumentOpenResult::opened;
    }
    // Compared in lower case because the type comes from the row and may read "PDF". A refused
    // photo falls through to openFailed.
    if (file.fileType.toLower() == QLatin1String("pdf")) {
        print(QStringLiteral(
                  "[StorageQueue] Nessuna applicazione di sistema per il PDF, aperto nel programma: %1")
                  .arg(cachePath));
        co_return DocumentOpenResult::viewInProgram;
    }
    co_return DocumentOpenResult::openFailed;
}
