// The HTTP layer under the backend client and the file transfers: requests
// with a time limit, a streamed GET into a file and a streamed PUT from a
// device or file, neither holding the whole body in memory.
//
// Outcomes: any HTTP status is an answer (HttpResponse, the caller judges the
// status); a request that got no usable answer throws NoAnswerError; a local
// file that cannot be read or written throws LocalFileError; a download whose
// body passes the caller's limit throws ResponseTooLargeError. Every failure
// is thrown through the returned task, never at the call.
//
// A client destroyed while requests are under way aborts them: each awaiting
// task ends with NoAnswerError (NetworkFailure). The tasks never touch the
// client after they first suspend, so they may outlive it.
#pragma once

#include "core/cloud/backend_errors.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QUrl>
#include <chrono>
#include <functional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;
// Bytes done and the total expected (-1 when unknown).
using TransferProgress = std::function<void(qint64 done, qint64 total)>;

struct HttpResponse {
    int status = 0;
    HttpHeaders headers;
    QByteArray body;

    bool isSuccess() const { return status >= 200 && status < 300; }
    // The value of a response header, matched without regard to case.
    QByteArray header(const QByteArray &name) const;
};

struct HttpRequest {
    QByteArray verb = "GET";
    QUrl url;
    HttpHeaders headers;
    QByteArray body;
    // Limit on the whole exchange, from sending to the last byte of the answer.
    std::chrono::milliseconds timeout{30000};
    // Redirects to a scheme no less safe are followed unless switched off.
    bool followRedirects = true;
};

class LocalFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A download body longer than DownloadOptions::maxBytes: the transfer was
// stopped there and nothing was written to the target.
class ResponseTooLargeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Streamed transfers fail when no byte moves for this long.
inline constexpr std::chrono::milliseconds kTransferIdleTimeout{60000};

// What a streamed download does besides writing its file.
struct DownloadOptions {
    // After each chunk written.
    TransferProgress onProgress;
    // Each chunk of a successful body as it is written (to hash it on the way).
    std::function<void(QByteArrayView chunk)> onChunk;
    // A successful body longer than this many bytes is cut off there
    // (ResponseTooLargeError); no limit when negative.
    qint64 maxBytes = -1;
    std::chrono::milliseconds idleTimeout = kTransferIdleTimeout;
};

class HttpClient : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDefaultIdleTimeout = kTransferIdleTimeout;

    explicit HttpClient(QObject *parent = nullptr);
    // Aborts every request still under way (see above).
    ~HttpClient() override;

    // One request with its body in memory and the whole answer read.
    QCoro::Task<HttpResponse> send(HttpRequest request);
    QCoro::Task<HttpResponse> get(QUrl url, std::chrono::milliseconds timeout, HttpHeaders headers = {});

    // GET whose successful (2xx) body is streamed into filePath. The file is
    // replaced only once the body arrived whole; on any other status the file
    // is left untouched and the response carries the (bounded) error body.
    QCoro::Task<HttpResponse> download(QUrl url, QString filePath, TransferProgress onProgress = {},
                                       std::chrono::milliseconds idleTimeout = kDefaultIdleTimeout);
    // The same with a chunk observer and a limit on the body's length.
    QCoro::Task<HttpResponse> download(QUrl url, QString filePath, DownloadOptions options);

    // PUT of exactly size bytes read from source (open for reading, kept
    // alive by the caller until the task ends), sent with that Content-Length.
    QCoro::Task<HttpResponse> put(QUrl url, QIODevice *source, qint64 size, HttpHeaders headers = {},
                                  TransferProgress onProgress = {},
                                  std::chrono::milliseconds idleTimeout = kDefaultIdleTimeout);
    // PUT of a whole file, its size as the Content-Length.
    QCoro::Task<HttpResponse> putFile(QUrl url, QString filePath, HttpHeaders headers = {},
                                      TransferProgress onProgress = {},
                                      std::chrono::milliseconds idleTimeout = kDefaultIdleTimeout);

private:
    // Records a reply as under way until it finishes or goes away.
    QNetworkReply *track(QNetworkReply *reply);
    // Throws NoAnswerError once the client is being destroyed: a request
    // started then would never be aborted.
    void requireOpen() const;

    QNetworkAccessManager *m_network;
    QSet<QNetworkReply *> m_outstanding;
    bool m_closing = false;
};
