// The client of the backend's file function "vantoro-files": it asks for
// short-lived signed URLs, moves the bytes directly between the device and
// the object store over HTTP, commits finished uploads and deletes objects.
// Transfers are streamed: neither an upload nor a download to a file holds
// the whole file in memory.
//
// Every failure reaches the caller as a CloudFilesException (a local file
// that cannot be read or written as LocalFileError, an answer without a URL
// as std::runtime_error). Nothing is retried here; the file queue counts
// attempts.
//
// Create with std::make_shared: a running transfer keeps the client alive.
#pragma once

#include "core/cloud/backend_client.h"
#include "core/cloud/cloud_files_exception.h"
#include "core/cloud/http_client.h"

#include <QIODevice>
#include <QJsonObject>

#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class CloudFiles : public std::enable_shared_from_this<CloudFiles> {
public:
    static inline const QString kFunctionName = QStringLiteral("vantoro-files");

    // Calls the file function with a request body; a non-2xx answer throws
    // FunctionCallError (as BackendClient::invokeFunction does).
    using Invoker = std::function<QCoro::Task<FunctionResponse>(QJsonObject request)>;
    // Opens the source of an upload, once, for reading.
    using OpenRead = std::function<std::unique_ptr<QIODevice>()>;

    struct Upload {
        QString bucket;
        QString path;
        QString contentType;
        // Bytes the source gives; sent as the Content-Length.
        qint64 size = 0;
        OpenRead openRead;
        // Optional: bytes sent so far and size, after every chunk.
        TransferProgress onProgress;
    };

    explicit CloudFiles(Invoker invoke);
    // The client of the backend's own file function.
    static std::shared_ptr<CloudFiles> forBackend(std::shared_ptr<BackendClient> backend);

    // upload-url, the streamed PUT, then commit. A PUT answered with a
    // non-2xx status fails with "transfer" and is not committed.
    QCoro::Task<void> upload(Upload request);
    // The same for bytes in memory (one chunk, no progress).
    QCoro::Task<void> uploadBytes(QString bucket, QString path, QByteArray bytes, QString contentType);
    // The signed download URL of an object.
    QCoro::Task<QString> downloadUrl(QString bucket, QString path);
    // The object streamed into filePath, which is replaced only once the
    // whole body arrived. Any status but 2xx fails with "transfer".
    QCoro::Task<void> downloadToFile(QString bucket, QString path, QString filePath,
                                     TransferProgress onProgress = {});
    // The object's bytes (it passes through a temporary file, not a buffer
    // that grows with the answer).
    QCoro::Task<QByteArray> download(QString bucket, QString path);
    // Completes when the function has answered.
    QCoro::Task<void> deleteObject(QString bucket, QString path);

    // One call of the function: the answer object (empty when the answer is
    // no object), or CloudFilesException: the answer's "error" text with its
    // status, "server" for an error status without one, "offline" when no
    // answer came.
    QCoro::Task<QJsonObject> _invoker(QJsonObject request);

    HttpClient &http() { return *m_http; }

private:
    Invoker m_invoke;
    std::unique_ptr<HttpClient> m_http;
};
