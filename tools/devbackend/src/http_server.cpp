// Connections of the HTTP server: the gate, the workers, and the stream a
// worker reads a request from.
#include "http_server.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

namespace devbackend {

namespace {

using Clock = std::chrono::steady_clock;

// Runs each accepted connection's task at once on the accept thread: the
// task only hands the connection to the gate.
class InlineTaskQueue : public httplib::TaskQueue {
public:
    void enqueue(std::function<void()> task) override { task(); }
    void shutdown() override {}
};

void socketAddress(const sockaddr_storage &address, std::string &ip, int &port)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto &v4 = reinterpret_cast<const sockaddr_in &>(address);
        ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto &v6 = reinterpret_cast<const sockaddr_in6 &>(address);
        ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    }
    ip = text;
}

// A request as the worker reads it: first what the gate buffered, then the
// socket, waiting at most the read time-out for each byte and never past
// the body's deadline; the answer is written with a write time-out.
class GatedStream : public httplib::Stream {
public:
    GatedStream(GatedConnection &connection, std::chrono::milliseconds readTimeout,
                Clock::time_point deadline, std::chrono::milliseconds writeTimeout)
        : m_connection(connection), m_readTimeout(readTimeout), m_deadline(deadline),
          m_writeTimeout(writeTimeout)
    {
    }

    bool is_readable() const override
    {
        return m_offset < m_connection.buffered.size() || waitFor(POLLIN, m_readTimeout, true);
    }
    bool is_writable() const override { return waitFor(POLLOUT, m_writeTimeout, false); }

    ssize_t read(char *ptr, size_t size) override
    {
        if (m_offset < m_connection.buffered.size()) {
            const std::size_t taken = std::min(size, m_connection.buffered.size() - m_offset);
            std::memcpy(ptr, m_connection.buffered.data() + m_offset, taken);
            m_offset += taken;
            m_bytesRead += taken;
            return static_cast<ssize_t>(taken);
        }
        while (true) {
            const ssize_t got = ::recv(m_connection.socket, ptr, size, MSG_DONTWAIT);
            if (got >= 0) {
                m_bytesRead += static_cast<std::uint64_t>(got);
                return got;
            }
            if (errno == EINTR) {
                continue;
            }
            if ((errno != EAGAIN && errno != EWOULDBLOCK) || !waitFor(POLLIN, m_readTimeout, true)) {
                return -1;
            }
        }
    }

    ssize_t write(const char *ptr, size_t size) override
    {
        while (true) {
            const ssize_t sent = ::send(m_connection.socket, ptr, size, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (sent >= 0) {
                return sent;
            }
            if (errno == EINTR) {
                continue;
            }
            if ((errno != EAGAIN && errno != EWOULDBLOCK) || !waitFor(POLLOUT, m_writeTimeout, false)) {
                return -1;
            }
        }
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override
    {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getpeername(m_connection.socket, reinterpret_cast<sockaddr *>(&address), &length) == 0) {
            socketAddress(address, ip, port);
        }
    }
    void get_local_ip_and_port(std::string &ip, int &port) const override
    {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getsockname(m_connection.socket, reinterpret_cast<sockaddr *>(&address), &length) == 0) {
            socketAddress(address, ip, port);
        }
    }
    socket_t socket() const override { return m_connection.socket; }

    std::uint64_t bytesRead() const { return m_bytesRead; }
    std::size_t bufferedTaken() const { return m_offset; }

private:
    bool waitFor(short events, std::chrono::milliseconds limit, bool untilDeadline) const
    {
        Clock::time_point until = Clock::now() + limit;
        if (untilDeadline) {
            until = std::min(until, m_deadline);
        }
        while (true) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0) {
                return false;
            }
            pollfd watched{m_connection.socket, events, 0};
            const int ready = ::poll(&watched, 1, static_cast<int>(left));
            if (ready > 0) {
                return true; // also on a hang-up: the read or write then reports it
            }
            if (ready == 0 || errno != EINTR) {
                return false;
            }
        }
    }

    GatedConnection &m_connection;
    const std::chrono::milliseconds m_readTimeout;
    const Clock::time_point m_deadline;
    const std::chrono::milliseconds m_writeTimeout;
    std::size_t m_offset = 0;
    std::uint64_t m_bytesRead = 0;
};

} // namespace

HttpServer::HttpServer(Limits limits)
    : m_limits(limits), m_workers(std::make_unique<httplib::ThreadPool>(limits.workers)),
      m_gate(
          std::make_unique<ConnectionGate>(limits.gate, [this](std::shared_ptr<GatedConnection> connection) {
              m_workers->enqueue([this, connection] { serve(connection); });
          }))
{
    new_task_queue = [] { return new InlineTaskQueue; };
}

HttpServer::~HttpServer()
{
    // The workers finish what they hold (and hand it back to the gate), then
    // the gate closes what waits.
    m_workers->shutdown();
    m_gate.reset();
}

int HttpServer::bind_to_any_port(const std::string &host, int socket_flags)
{
    const int port = httplib::Server::bind_to_any_port(host, socket_flags);
    if (port > 0) {
        deepenAcceptQueue();
    }
    return port;
}

bool HttpServer::bind_to_port(const std::string &host, int port, int socket_flags)
{
    const bool bound = httplib::Server::bind_to_port(host, port, socket_flags);
    if (bound) {
        deepenAcceptQueue();
    }
    return bound;
}

void HttpServer::deepenAcceptQueue()
{
    // listen() on a listening socket only sets its backlog anew; the kernel
    // caps it at net.core.somaxconn.
    ::listen(svr_sock_, SOMAXCONN);
}

bool HttpServer::process_and_close_socket(socket_t sock)
{
    // An answer goes out in two writes (head, body); without this the second
    // waits for the client's delayed acknowledgement of the first.
    const int noDelay = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    m_gate->admit(std::make_shared<GatedConnection>(sock), false);
    return true;
}

void HttpServer::serve(const std::shared_ptr<GatedConnection> &connection)
{
    const auto deadline =
        Clock::now() + m_limits.bodyTimeout + std::chrono::seconds(connection->contentLength >> 20);
    GatedStream stream(*connection, m_limits.readTimeout, deadline, m_limits.writeTimeout);
    bool closeRequested = false;
    const bool answered = process_request(stream, false, closeRequested, nullptr);
    ++connection->requestsServed;
    connection->buffered.erase(0, stream.bufferedTaken());

    // The connection carries a next request only where this one ended
    // exactly: its head read, its body read (or held whole in the buffer).
    bool keep =
        answered && !closeRequested && !connection->chunked && stream.bytesRead() >= connection->headBytes;
    if (keep) {
        const std::uint64_t bodyRead = stream.bytesRead() - connection->headBytes;
        if (bodyRead < connection->contentLength) {
            const std::uint64_t unread = connection->contentLength - bodyRead;
            if (connection->buffered.size() >= unread) {
                connection->buffered.erase(0, static_cast<std::size_t>(unread));
            } else {
                keep = false;
            }
        }
    }
    if (keep) {
        m_gate->admit(connection, true);
    } else {
        m_gate->closeGracefully(connection);
    }
}

} // namespace devbackend
