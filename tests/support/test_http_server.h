// A small HTTP server for client tests, on a loopback port in a thread of its
// own (cpp-httplib). Routes are added with on() before start(); each request
// that reaches a route is recorded before its handler runs, so the record is
// there by the time the client has the answer.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMultiMap>
#include <QString>
#include <QUrl>
#include <httplib.h>
#include <mutex>
#include <thread>

struct RecordedRequest {
    QString method;
    QString path;
    // Query parameters, decoded, in the order sent.
    QList<QPair<QString, QString>> parameters;
    QMultiMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    QString parameter(const QString &name) const;
    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
};

class TestHttpServer {
public:
    TestHttpServer();
    ~TestHttpServer();

    using Handler = httplib::Server::Handler;
    using StreamedHandler = httplib::Server::HandlerWithContentReader;
    // method: GET, POST, PUT, PATCH or DELETE.
    void on(const std::string &method, const std::string &pattern, Handler handler);
    // A route that reads the request body itself (recorded without the body).
    void onStreamed(const std::string &method, const std::string &pattern, StreamedHandler handler);
    void start();
    QUrl url(const QString &path = {}) const;
    QList<RecordedRequest> requests() const;
    void clearRequests();

    // A loopback address where nothing listens.
    static QUrl refusingUrl();

private:
    void record(const httplib::Request &req);

    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    QList<RecordedRequest> m_requests;
};
