/*
 * Runs a real HTTP server on loopback and keeps a record of the requests its routes receive. The
 * constructor claims the port, routes are added next, and start() then serves them from a second
 * thread. Each route is wrapped so that it records first and answers after. The record is shared
 * between the server's threads and the test, so a mutex guards it.
 */
#include "support/test_http_server.h"

#include <QTcpServer>
#include <QUrlQuery>
#include <stdexcept>

QString RecordedRequest::parameter(const QString &name) const
{
    // The first match in sending order wins: for "x=1&x=2", asking for x gives "1". A missing name
    // gives an empty string, just as an empty value does.
    for (const auto &[key, value] : parameters) {
        if (key == name) {
            return value;
        }
    }
    return {};
}

TestHttpServer::TestHttpServer()
{
    m_port = m_server.bind_to_any_port("127.0.0.1");
    if (m_port <= 0) {
        throw std::runtime_error("test server cannot bind");
    }
    // Stopping waits for idle keep-alive connections; keep that short.
    m_server.set_keep_alive_timeout(1);
}

void TestHttpServer::record(const httplib::Request &req)
{
    RecordedRequest recorded;
    recorded.method = QString::fromStdString(req.method);
    recorded.path = QString::fromStdString(req.path);
    // The raw target keeps the parameters' order and exact encoding.
    const auto query = QString::fromStdString(req.target).section(QLatin1Char('?'), 1);
    // A target of "/a?x=1&y=2" leaves "x=1&y=2" here, and one without "?" leaves no parameters.
    // Percent escapes are decoded, but a "+" stays a plus sign.
    for (const auto &[key, value] : QUrlQuery(query).queryItems(QUrl::FullyDecoded)) {
        recorded.parameters.append({key, value});
    }
    for (const auto &[name, value] : req.headers) {
        recorded.headers.insert(QByteArray::fromStdString(name).toLower(), QByteArray::fromStdString(value));
    }
    recorded.body = QByteArray::fromStdString(req.body);
    // The lock is taken only for the append, once the entry is complete.
    std::lock_guard lock(m_mutex);
    m_requests.append(recorded);
}

void TestHttpServer::on(const std::string &method, const std::string &pattern, Handler handler)
{
    auto recording = [this, handler](const httplib::Request &req, httplib::Response &res) {
        record(req);
        handler(req, res);
    };
    if (method == "GET") {
        m_server.Get(pattern, recording);
    } else if (method == "POST") {
        m_server.Post(pattern, recording);
    } else if (method == "PUT") {
        m_server.Put(pattern, recording);
    } else if (method == "PATCH") {
        m_server.Patch(pattern, recording);
    } else if (method == "DELETE") {
        m_server.Delete(pattern, recording);
    } else {
        throw std::invalid_argument("unsupported method " + method);
    }
}

void TestHttpServer::onStreamed(const std::string &method, const std::string &pattern,
                                StreamedHandler handler)
{
    auto recording = [this, handler](const httplib::Request &req, httplib::Response &res,
                                     const httplib::ContentReader &reader) {
        // The body is still unread at this point; only the handler's reader consumes it.
        record(req);
        handler(req, res, reader);
    };
    if (method == "PUT") {
        m_server.Put(pattern, recording);
    } else if (method == "POST") {
        m_server.Post(pattern, recording);
    } else {
        throw std::invalid_argument("unsupported streamed method " + method);
    }
}

TestHttpServer::~TestHttpServer()
{
    m_server.stop();
    // The thread is joinable only after start(); destroying it unjoined would end the program.
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void TestHttpServer::start()
{
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    while (!m_server.is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

QUrl TestHttpServer::url(const QString &path) const
{
    // The path goes in last, so escapes in it such as "%20" are not taken for placeholders.
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
}

QList<RecordedRequest> TestHttpServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void TestHttpServer::clearRequests()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

QUrl TestHttpServer::refusingUrl()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    // Read before close(), after which the port would be reported as 0.
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
}
