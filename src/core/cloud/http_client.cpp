#include "core/cloud/http_client.h"

#include "core/utils/delete_later.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>
#include <memory>
#include <qcoro/qcoronetworkreply.h>

namespace {

// Error bodies are read for their message only; a misbehaving server must not
// make the client buffer an unbounded "error page".
constexpr qint64 kMaxErrorBody = 64 * 1024;
// Qt refuses to inflate a compressed body that grows past its threshold (10
// MiB by default) at a ratio above 40:1, taking it for a compression bomb;
// a page of rows with a long run of repeated text is such a body. Up to this
// size an answer is inflated whatever its ratio (the program holds answers of
// that size anyway); past it the check still guards the device's memory.
constexpr qint64 kDecompressedSafetyThreshold = 128 * 1024 * 1024;
// Bytes taken from the socket per read while streaming.
constexpr qint64 kStreamChunk = 64 * 1024;
// Marks a reply that the client aborted because it was being destroyed.
constexpr char kClosedProperty[] = "vantoroClientClosed";

using ReplyPtr = DeleteLaterPtr<QNetworkReply>;

// Aborts a reply when its time is up. With restartOnProgress the limit is an
// idle limit: every byte moved in either direction starts it again.
class Watchdog {
public:
    Watchdog(QNetworkReply *reply, std::chrono::milliseconds limit, bool restartOnProgress) : m_limit(limit)
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, reply, [this, reply] {
            m_fired = true;
            reply->abort();
        });
        if (restartOnProgress) {
            QObject::connect(reply, &QNetworkReply::downloadProgress, &m_timer,
                             [this] { m_timer.start(m_limit); });
            QObject::connect(reply, &QNetworkReply::uploadProgress, &m_timer,
                             [this] { m_timer.start(m_limit); });
        }
        m_timer.start(m_limit);
    }
    bool fired() const { return m_fired; }
    std::chrono::milliseconds limit() const { return m_limit; }

private:
    QTimer m_timer;
    std::chrono::milliseconds m_limit;
    bool m_fired = false;
};

QNetworkRequest buildRequest(const QUrl &url, const HttpHeaders &headers, bool followRedirects)
{
    QNetworkRequest request(url);
    request.setDecompressedSafetyCheckThreshold(kDecompressedSafetyThreshold);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         followRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy
                                         : QNetworkRequest::ManualRedirectPolicy);
    for (const auto &[name, value] : headers) {
        request.setRawHeader(name, value);
    }
    return request;
}

// Throws NoAnswerError unless the reply carries a complete server answer.
void requireAnswer(QNetworkReply *reply, const Watchdog &watchdog)
{
    if (watchdog.fired()) {
        throw NoAnswerError(NoAnswerError::Kind::TimedOut,
                            QStringLiteral("no answer within %1 ms from %2")
                                .arg(watchdog.limit().count())
                                .arg(reply->url().toDisplayString(QUrl::RemoveQuery)));
    }
    if (reply->property(kClosedProperty).toBool()) {
        throw NoAnswerError(NoAnswerError::Kind::NetworkFailure,
                            QStringLiteral("HTTP client closed during the request to %1")
                                .arg(reply->url().toDisplayString(QUrl::RemoveQuery)));
    }
    const QNetworkReply::NetworkError error = reply->error();
    const bool hasStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    // Codes below 200 are transport and proxy failures; a protocol failure is
    // a garbled answer. Either way whatever arrived cannot be trusted, even
    // when a status line had already been read.
    const bool transportFailed =
        (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) ||
        error == QNetworkReply::ProtocolFailure || error == QNetworkReply::ProtocolUnknownError;
    if (!hasStatus || transportFailed) {
        throw NoAnswerError(NoAnswerError::Kind::NetworkFailure, reply->errorString());
    }
}

// Qt may finish a reply whose connection closed before the announced body
// was complete without reporting an error. Bodies that Qt decompressed are
// longer than the length announced, so only plain bodies can be checked.
void requireWholeBody(QNetworkReply *reply, qint64 received)
{
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && !reply->hasRawHeader("Content-Encoding") &&
        received < announced.toLongLong()) {
        throw NoAnswerError(
            NoAnswerError::Kind::NetworkFailure,
            QStringLiteral("answer cut short: %1 of %2 bytes").arg(received).arg(announced.toLongLong()));
    }
}

HttpResponse responseOf(QNetworkReply *reply, QByteArray body)
{
    HttpResponse response;
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    for (const auto &pair : reply->rawHeaderPairs()) {
        response.headers.append(pair);
    }
    response.body = std::move(body);
    return response;
}

void appendBounded(QByteArray &target, QNetworkReply *reply)
{
    while (reply->bytesAvailable() > 0) {
        const QByteArray chunk = reply->read(kStreamChunk);
        if (target.size() < kMaxErrorBody) {
            target.append(chunk.left(kMaxErrorBody - target.size()));
        }
    }
}

} // namespace

QByteArray HttpResponse::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

HttpClient::HttpClient(QObject *parent) : QObject(parent), m_network(new QNetworkAccessManager(this)) {}

HttpClient::~HttpClient()
{
    m_closing = true;
    // Aborting finishes a reply at once, which resumes its task right here;
    // a request that task starts meanwhile is refused by requireOpen.
    QList<QPointer<QNetworkReply>> outstanding;
    for (QNetworkReply *reply : std::as_const(m_outstanding)) {
        outstanding.append(reply);
    }
    m_outstanding.clear();
    for (const QPointer<QNetworkReply> &reply : std::as_const(outstanding)) {
        if (reply) {
            reply->setProperty(kClosedProperty, true);
            reply->abort();
        }
    }
}

QNetworkReply *HttpClient::track(QNetworkReply *reply)
{
    m_outstanding.insert(reply);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { m_outstanding.remove(reply); });
    connect(reply, &QObject::destroyed, this, [this, reply] { m_outstanding.remove(reply); });
    return reply;
}

void HttpClient::requireOpen() const
{
    if (m_closing) {
        throw NoAnswerError(NoAnswerError::Kind::NetworkFailure, QStringLiteral("HTTP client closed"));
    }
}

// The coroutines below use members only before their first suspension.

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request)
{
    requireOpen();
    const QNetworkRequest networkRequest =
        buildRequest(request.url, request.headers, request.followRedirects);
    ReplyPtr reply(track(request.verb == "GET" && request.body.isEmpty()
                             ? m_network->get(networkRequest)
                             : m_network->sendCustomRequest(networkRequest, request.verb, request.body)));
    const Watchdog watchdog(reply.get(), request.timeout, false);
    co_await reply.get();
    requireAnswer(reply.get(), watchdog);
    QByteArray body = reply->readAll();
    requireWholeBody(reply.get(), body.size());
    co_return responseOf(reply.get(), std::move(body));
}

QCoro::Task<HttpResponse> HttpClient::get(QUrl url, std::chrono::milliseconds timeout, HttpHeaders headers)
{
    HttpRequest request;
    request.url = std::move(url);
    request.timeout = timeout;
    request.headers = std::move(headers);
    co_return co_await send(std::move(request));
}

QCoro::Task<HttpResponse> HttpClient::download(QUrl url, QString filePath, TransferProgress onProgress,
                                               std::chrono::milliseconds idleTimeout)
{
    DownloadOptions options;
    options.onProgress = std::move(onProgress);
    options.idleTimeout = idleTimeout;
    co_return co_await download(std::move(url), std::move(filePath), std::move(options));
}

QCoro::Task<HttpResponse> HttpClient::download(QUrl url, QString filePath, DownloadOptions options)
{
    requireOpen();
    const QFileInfo target(filePath);
    if (!QDir().mkpath(target.absolutePath())) {
        throw LocalFileError(
            QStringLiteral("cannot create folder %1").arg(target.absolutePath()).toStdString());
    }
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        throw LocalFileError(
            QStringLiteral("cannot write %1: %2").arg(filePath, file.errorString()).toStdString());
    }

    ReplyPtr reply(track(m_network->get(buildRequest(url, {}, true))));
    // Bounds what Qt buffers ahead of us: the socket is read only as fast as
    // the file is written.
    reply->setReadBufferSize(4 * kStreamChunk);
    const Watchdog watchdog(reply.get(), options.idleTimeout, true);

    QByteArray errorBody;
    qint64 received = 0;
    bool writeFailed = false;
    bool tooLarge = false;
    auto drain = [&] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status < 200 || status >= 300) {
            appendBounded(errorBody, reply.get());
            return;
        }
        while (reply->bytesAvailable() > 0 && !writeFailed && !tooLarge) {
            const QByteArray chunk = reply->read(kStreamChunk);
            if (options.maxBytes >= 0 && received + chunk.size() > options.maxBytes) {
                tooLarge = true;
                reply->abort();
                return;
            }
            if (file.write(chunk) != chunk.size()) {
                writeFailed = true;
                reply->abort();
                return;
            }
            received += chunk.size();
            if (options.onChunk) {
                options.onChunk(QByteArrayView(chunk));
            }
            if (options.onProgress) {
                const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
                options.onProgress(received, length.isValid() ? length.toLongLong() : -1);
            }
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), drain);
    co_await reply.get();
    if (tooLarge) {
        file.cancelWriting();
        throw ResponseTooLargeError(QStringLiteral("answer from %1 longer than %2 bytes")
                                        .arg(url.toDisplayString(QUrl::RemoveQuery))
                                        .arg(options.maxBytes)
                                        .toStdString());
    }
    if (writeFailed) {
        file.cancelWriting();
        throw LocalFileError(
            QStringLiteral("cannot write %1: %2").arg(filePath, file.errorString()).toStdString());
    }
    HttpResponse response;
    try {
        requireAnswer(reply.get(), watchdog);
        drain();
        response = responseOf(reply.get(), errorBody);
        if (response.isSuccess()) {
            requireWholeBody(reply.get(), received);
        }
    } catch (...) {
        file.cancelWriting();
        throw;
    }
    if (!response.isSuccess()) {
        file.cancelWriting();
        co_return response;
    }
    if (!file.commit()) {
        throw LocalFileError(
            QStringLiteral("cannot write %1: %2").arg(filePath, file.errorString()).toStdString());
    }
    co_return response;
}

QCoro::Task<HttpResponse> HttpClient::put(QUrl url, QIODevice *source, qint64 size, HttpHeaders headers,
                                          TransferProgress onProgress, std::chrono::milliseconds idleTimeout)
{
    requireOpen();
    QNetworkRequest request = buildRequest(url, headers, false);
    request.setHeader(QNetworkRequest::ContentLengthHeader, size);
    // Without this Qt may copy the whole body into memory before sending.
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);

    ReplyPtr reply(track(m_network->put(request, source)));
    reply->setReadBufferSize(4 * kStreamChunk);
    const Watchdog watchdog(reply.get(), idleTimeout, true);
    if (onProgress) {
        QObject::connect(reply.get(), &QNetworkReply::uploadProgress, reply.get(),
                         [onProgress, size](qint64 sent, qint64 total) {
                             // Qt reports (0, 0) once the upload is over; that is no progress.
                             if (total > 0 && sent > 0) {
                                 onProgress(sent, size);
                             }
                         });
    }
    QByteArray answer;
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(),
                     [&answer, r = reply.get()] { appendBounded(answer, r); });
    co_await reply.get();
    requireAnswer(reply.get(), watchdog);
    appendBounded(answer, reply.get());
    co_return responseOf(reply.get(), answer);
}

QCoro::Task<HttpResponse> HttpClient::putFile(QUrl url, QString filePath, HttpHeaders headers,
                                              TransferProgress onProgress,
                                              std::chrono::milliseconds idleTimeout)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        throw LocalFileError(
            QStringLiteral("cannot read %1: %2").arg(filePath, file.errorString()).toStdString());
    }
    co_return co_await put(std::move(url), &file, file.size(), std::move(headers), std::move(onProgress),
                           idleTimeout);
}
