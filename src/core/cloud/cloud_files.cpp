// File-function calls and streamed transfers through signed URLs.
#include "core/cloud/cloud_files.h"

#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryFile>

#include "core/cloud/error_description.h"

namespace {

// The fields shared by all actions; upload adds the size and content type to its first request.
QJsonObject request(const QString &action, const QString &bucket, const QString &path)
{
    QJsonObject body;
    body.insert(QStringLiteral("action"), action);
    body.insert(QStringLiteral("bucket"), bucket);
    body.insert(QStringLiteral("path"), path);
    return body;
}

// Header values of the function's answer as text, whatever JSON they are.
HttpHeaders headersOf(const QJsonObject &answer)
{
    HttpHeaders headers;
    // A missing or non-object "headers" becomes an empty object, and so an empty header list.
    const QJsonObject given = answer.value(QStringLiteral("headers")).toObject();
    for (auto it = given.begin(); it != given.end(); ++it) {
        const QJsonValue value = it.value();
        QByteArray text;
        if (value.isString()) {
            text = value.toString().toUtf8();
        } else if (value.isDouble()) {
            // Seventeen significant digits are enough to preserve any double, and whole numbers
            // stay plain: 1024 becomes "1024", while 0.1 becomes "0.10000000000000001".
            text = QByteArray::number(value.toDouble(), 'g', 17);
        } else if (value.isBool()) {
            text = value.toBool() ? "true" : "false";
        } else if (value.isObject() || value.isArray()) {
            text = QJsonDocument::fromVariant(value.toVariant()).toJson(QJsonDocument::Compact);
        } else {
            text = "null";
        }
        headers.append({it.key().toUtf8(), text});
    }
    return headers;
}

// The signed URL of an answer: an http(s) address, else the answer is
// malformed.
QUrl usableUrl(const QJsonObject &answer)
{
    const QJsonValue url = answer.value(QStringLiteral("url"));
    const QUrl parsed(url.toString(), QUrl::StrictMode);
    if (!url.isString() || !parsed.isValid() ||
        (parsed.scheme() != QLatin1String("https") && parsed.scheme() != QLatin1String("http"))) {
        // Thrown as std::runtime_error, not CloudFilesException: the function did answer, but its
        // answer cannot be used.
        throw std::runtime_error("vantoro-files: the answer holds no usable \"url\"");
    }
    return parsed;
}

// A transfer that got no answer is a network failure like an unreachable
// function.
[[noreturn]] void throwTransferFailure(const NoAnswerError &)
{
    throw CloudFilesException(QStringLiteral("offline"));
}

} // namespace

// Signed-URL transfers use this HTTP client of its own; only the function calls go through the
// invoker.
CloudFiles::CloudFiles(Invoker invoke) : m_invoke(std::move(invoke)), m_http(std::make_unique<HttpClient>())
{
}

std::shared_ptr<CloudFiles> CloudFiles::forBackend(std::shared_ptr<BackendClient> backend)
{
    // The captured pointer keeps the backend client alive as long as the invoker. The lambda is no
    // coroutine itself: it hands back the task of invokeFunction, so its captures are not read
    // after a suspension.
    return std::make_shared<CloudFiles>([backend](QJsonObject body) -> QCoro::Task<FunctionResponse> {
        return backend->invokeFunction(kFunctionName, std::move(body));
    });
}

// The single gateway for function calls, which turns each failure into a CloudFilesException: the
// function's own error text with its status, "server" when an error status brings no such text, or
// "offline" without a status for anything else that was thrown.
QCoro::Task<QJsonObject> CloudFiles::_invoker(QJsonObject request)
{
    // Held in the coroutine frame so the object outlives the suspension even if the caller drops
    // its last reference. It requires an instance owned by a shared_ptr, as forBackend makes; the
    // other operations do the same.
    const auto self = shared_from_this();
    FunctionResponse response;
    try {
        response = co_await m_invoke(std::move(request));
    } catch (const FunctionCallError &e) {
        const QString error = e.error();
        throw CloudFilesException(error.isEmpty() ? QStringLiteral("server") : error, e.status());
    } catch (...) {
        qDebug().noquote() << QStringLiteral("[File] funzione vantoro-files non raggiungibile: %1")
                                  .arg(errorTypeName(std::current_exception()));
        throw CloudFilesException(QStringLiteral("offline"));
    }
    // A body that is no object turns into an empty one, which passes here as an answer without an
    // error; callers that need a URL then reject it in usableUrl.
    const QJsonObject answer = response.data.toObject();
    const QJsonValue error = answer.value(QStringLiteral("error"));
    // A successful status can still carry an "error" text, and it counts as a failure, with that
    // status kept.
    if (error.isString()) {
        throw CloudFilesException(error.toString(), response.status);
    }
    co_return answer;
}

// Runs three steps in order: ask the function for a signed URL, PUT the content there, then ask
// the function to commit. A failure at any step throws and skips the rest, so commit is sent only
// after a successful transfer.
QCoro::Task<void> CloudFiles::upload(Upload upload)
{
    const auto self = shared_from_this();
    QJsonObject ask = request(QStringLiteral("upload-url"), upload.bucket, upload.path);
    ask.insert(QStringLiteral("size"), upload.size);
    ask.insert(QStringLiteral("contentType"), upload.contentType);
    const QJsonObject answer = co_await _invoker(std::move(ask));
    const QUrl url = usableUrl(answer);
    HttpHeaders headers = headersOf(answer);

    // Opened only once the URL is granted, so a refused upload never touches the source. This
    // frame owns the device, because put gets a bare pointer that must stay valid until the
    // transfer ends.
    const std::unique_ptr<QIODevice> source = upload.openRead ? upload.openRead() : nullptr;
    if (!source || !source->isReadable()) {
        throw LocalFileError(QStringLiteral("cannot read the source of %1").arg(upload.path).toStdString());
    }
    HttpResponse response;
    try {
        response =
            co_await m_http->put(url, source.get(), upload.size, std::move(headers), upload.onProgress);
    } catch (const NoAnswerError &e) {
        throwTransferFailure(e);
    }
    // An error status from the storage address arrives as an ordinary response, not an exception,
    // so it has to be checked here.
    if (!response.isSuccess()) {
        throw CloudFilesException(QStringLiteral("transfer"), response.status);
    }
    QJsonObject commit = request(QStringLiteral("commit"), upload.bucket, upload.path);
    co_await _invoker(std::move(commit));
}

QCoro::Task<void> CloudFiles::uploadBytes(QString bucket, QString path, QByteArray bytes, QString contentType)
{
    const auto self = shared_from_this();
    Upload upload;
    upload.bucket = std::move(bucket);
    upload.path = std::move(path);
    upload.contentType = std::move(contentType);
    upload.size = bytes.size();
    // The lambda holds its own copy of the bytes and makes a fresh buffer per call. The data is
    // set before opening because QBuffer ignores setData on an open buffer.
    upload.openRead = [bytes] {
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(bytes);
        buffer->open(QIODevice::ReadOnly);
        return std::unique_ptr<QIODevice>(std::move(buffer));
    };
    // The local variable hides the method of the same name, hence the explicit this.
    co_await this->upload(std::move(upload));
}

QCoro::Task<QString> CloudFiles::downloadUrl(QString bucket, QString path)
{
    const auto self = shared_from_this();
    QJsonObject ask = request(QStringLiteral("download-url"), bucket, path);
    const QJsonObject answer = co_await _invoker(std::move(ask));
    // Fully encoded, so that percent escapes in the signed query are not decoded for display and
    // the address still matches what was signed.
    co_return usableUrl(answer).toString(QUrl::FullyEncoded);
}

// Asks for a new signed URL on each call, then streams the body to filePath. A missing answer
// becomes "offline", an error status "transfer" with that status.
QCoro::Task<void> CloudFiles::downloadToFile(QString bucket, QString path, QString filePath,
                                             TransferProgress onProgress)
{
    const auto self = shared_from_this();
    QJsonObject ask = request(QStringLiteral("download-url"), bucket, path);
    const QJsonObject answer = co_await _invoker(std::move(ask));
    const QUrl url = usableUrl(answer);
    HttpResponse response;
    try {
        response = co_await m_http->download(url, filePath, onProgress);
    } catch (const NoAnswerError &e) {
        throwTransferFailure(e);
    }
    if (!response.isSuccess()) {
        throw CloudFilesException(QStringLiteral("transfer"), response.status);
    }
}

QCoro::Task<QByteArray> CloudFiles::download(QString bucket, QString path)
{
    const auto self = shared_from_this();
    // Opening creates the file and its unique name; it is then closed so the download can write by
    // path. The object stays in the frame until the end, since its destructor removes the file,
    // after body has been closed.
    QTemporaryFile scratch;
    if (!scratch.open()) {
        throw LocalFileError("cannot create a temporary file for a download");
    }
    const QString scratchPath = scratch.fileName();
    scratch.close();
    co_await downloadToFile(std::move(bucket), std::move(path), scratchPath);
    QFile body(scratchPath);
    if (!body.open(QIODevice::ReadOnly)) {
        throw LocalFileError(QStringLiteral("cannot read %1").arg(scratchPath).toStdString());
    }
    // The whole content ends up in memory here; downloadToFile avoids that for large objects.
    co_return body.readAll();
}

QCoro::Task<void> CloudFiles::deleteObject(QString bucket, QString path)
{
    const auto self = shared_from_this();
    QJsonObject ask = request(QStringLiteral("delete"), bucket, path);
    // The answer's content is not needed, but awaiting it lets a refusal reach the caller.
    co_await _invoker(std::move(ask));
}
