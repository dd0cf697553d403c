/*
 * Answers tile and geocoding requests over local HTTP by passing them to two in-process services,
 * unless a fault is set for the tile asked for. Handlers run on the HTTP server's threads while a
 * test sets faults and reads counts, so the faults, the default body and the counters share one
 * mutex. A tile request copies its fault under the lock, then waits and answers without it, which
 * lets slow tiles overlap. Routes are registered before the server starts, and settings() hands
 * its address and token to the code being tested.
 */
#include "fake_tile_server.h"

#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

namespace {

// Gives the same z/x/y key that setFault takes. A path that does not parse gives an empty string,
// which names no tile.
QString tileOf(const std::string &path)
{
    const auto tile = devbackend::TileService::parsePath(path);
    return tile ? QStringLiteral("%1/%2/%3").arg(tile->z).arg(tile->x).arg(tile->y) : QString();
}

} // namespace

FakeTileServer::Fault FakeTileServer::Fault::failing(int status)
{
    Fault fault;
    fault.status = status;
    return fault;
}

FakeTileServer::Fault FakeTileServer::Fault::slow(int delayMs)
{
    Fault fault;
    fault.delayMs = delayMs;
    return fault;
}

// Status stays 0 because the page goes out with 200, the way a Wi-Fi login page answers in place
// of the real host.
FakeTileServer::Fault FakeTileServer::Fault::portal()
{
    Fault fault;
    fault.html = true;
    return fault;
}

FakeTileServer::Fault FakeTileServer::Fault::answering(QByteArray body)
{
    Fault fault;
    fault.body = std::move(body);
    return fault;
}

FakeTileServer::FakeTileServer(const QString &token)
    : m_tiles(token.toStdString()), m_geocoding(token.toStdString()), m_token(token)
{
    m_http.on("GET", R"(/geocoding/.*)",
              [this](const httplib::Request &request, httplib::Response &response) {
                  const devbackend::HttpReply reply = m_geocoding.handle(request);
                  response.status = reply.status;
                  response.set_content(reply.body, reply.contentType.c_str());
              });
    m_http.on("GET", R"(/styles/.*)", [this](const httplib::Request &request, httplib::Response &response) {
        Fault fault;
        {
            const std::lock_guard lock(m_mutex);
            fault = m_faults.value(tileOf(request.path));
            // The default body steps in only where the generated picture would have been sent. A
            // tile with just a delay keeps the delay and gets this body too.
            if (fault.status == 0 && !fault.html && fault.body.isEmpty() && !m_defaultBody.isEmpty()) {
                fault.body = m_defaultBody;
            }
            ++m_tileRequests;
            // Raises the open count first, so the peak includes this request: with two already
            // open, the third records 3.
            m_maxOpenTileRequests = std::max(m_maxOpenTileRequests, ++m_openTileRequests);
        }
        // Counts the request as open until the answer is made.
        const std::shared_ptr<void> closed(nullptr, [this](void *) {
            // A shared_ptr with a deleter runs it even for a null pointer, so every return below
            // lowers the count. The mutex is free again by then, since the block above has ended.
            const std::lock_guard lock(m_mutex);
            --m_openTileRequests;
        });
        if (fault.delayMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(fault.delayMs));
        }
        // The first match wins: the HTML page comes before a body, and a body before a status.
        if (fault.html) {
            response.status = 200;
            response.set_content("<html><body>Accedi alla rete Wi-Fi</body></html>", "text/html");
            return;
        }
        if (!fault.body.isEmpty()) {
            response.status = 200;
            response.set_content(fault.body.toStdString(), "image/png");
            return;
        }
        if (fault.status != 0) {
            response.status = fault.status;
            response.set_content(R"({"message":"injected"})", "application/json");
            return;
        }
        const devbackend::HttpReply reply = m_tiles.handle(request);
        response.status = reply.status;
        response.set_content(reply.body, reply.contentType.c_str());
    });
    m_http.start();
}

MapboxSettings FakeTileServer::settings() const
{
    return MapboxSettings{host(), host(), m_token, QStringLiteral("com.vantoro.test")};
}

QString FakeTileServer::host() const
{
    // Strips the trailing slashes, so a path that begins with a slash can be appended directly.
    QString url = m_http.url().toString();
    while (url.endsWith(QLatin1Char('/'))) {
        url.chop(1);
    }
    return url;
}

void FakeTileServer::setFault(const QString &tile, Fault fault)
{
    const std::lock_guard lock(m_mutex);
    m_faults.insert(tile, fault);
}

void FakeTileServer::clearFaults()
{
    const std::lock_guard lock(m_mutex);
    m_faults.clear();
}

void FakeTileServer::setDefaultTileBody(QByteArray body)
{
    const std::lock_guard lock(m_mutex);
    m_defaultBody = std::move(body);
}

int FakeTileServer::tileRequestCount() const
{
    const std::lock_guard lock(m_mutex);
    return m_tileRequests;
}

int FakeTileServer::maxConcurrentTileRequests() const
{
    const std::lock_guard lock(m_mutex);
    return m_maxOpenTileRequests;
}

void FakeTileServer::clearRequests()
{
    m_http.clearRequests();
    const std::lock_guard lock(m_mutex);
    // The open count is left alone: requests still being answered will lower it when they finish,
    // and a reset would take it below zero.
    m_tileRequests = 0;
    m_maxOpenTileRequests = 0;
}

int FakeTileServer::requestsFor(const QString &tile) const
{
    int count = 0;
    for (const RecordedRequest &request : m_http.requests()) {
        if (tileOf(request.path.toStdString()) == tile) {
            ++count;
        }
    }
    return count;
}
