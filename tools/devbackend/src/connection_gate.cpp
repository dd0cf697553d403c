// The poll() loop of the connection gate.
#include "connection_gate.h"

#include "ascii.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

namespace devbackend {

namespace {

using Clock = std::chrono::steady_clock;

// A canned answer for a connection the gate drops; best effort, never blocks.
void sendStatus(int socket, const char *statusLine)
{
    // The zero Content-Length and "Connection: close" tell the client that nothing follows.
    // MSG_NOSIGNAL turns a write to a closed peer into an error result instead of a SIGPIPE that
    // would end the process.
    const std::string answer =
        std::string("HTTP/1.1 ") + statusLine + "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
    [[maybe_unused]] const ssize_t ignored =
        ::send(socket, answer.data(), answer.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
}

// A carriage return is stripped only at the end, where it is left over from splitting the lines at
// '\n'.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    // The sizes are compared first because this form of std::equal reads as many characters from b
    // as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return ascii::toLower(x) == ascii::toLower(y);
           });
}

} // namespace

// Ownership of the socket ends here, so letting go of the last shared_ptr is how a connection gets
// closed.
GatedConnection::~GatedConnection()
{
    if (socket >= 0) {
        ::close(socket);
    }
}

RequestHead scanRequestHead(std::string_view received)
{
    RequestHead head;
    // The head ends with an empty line; lines end in CRLF (the parser behind
    // the gate reads no other form).
    const std::size_t blank = received.find("\r\n\r\n");
    if (blank == std::string_view::npos) {
        return head;
    }
    // Counts the four bytes of the blank line in, so a body starts at this offset. For "GET /
    // HTTP/1.1", "Host: a" and the blank line, the search finds 23 and the head is 27 bytes long.
    const std::size_t end = blank + 4;
    head.complete = true;
    head.bytes = end;
    std::string_view lines = received.substr(0, end);
    // The request line goes first; every other line is a header.
    lines.remove_prefix(std::min(lines.size(), lines.find('\n') + 1));
    while (!lines.empty()) {
        const std::size_t newline = lines.find('\n');
        const std::string_view line = lines.substr(0, newline);
        lines.remove_prefix(newline == std::string_view::npos ? lines.size() : newline + 1);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            continue;
        }
        const std::string_view name = trimmed(line.substr(0, colon));
        const std::string_view value = trimmed(line.substr(colon + 1));
        if (equalsIgnoringCase(name, "Content-Length")) {
            // Signs, an empty value and numbers beyond long long come back as nullopt and mark the
            // head as malformed, so the cast below never sees a negative value.
            const std::optional<long long> length = ascii::parseDigits(value);
            if (!length) {
                head.malformed = true;
            } else {
                head.contentLength = static_cast<std::uint64_t>(*length);
            }
        } else if (equalsIgnoringCase(name, "Transfer-Encoding")) {
            head.chunked = ascii::lower(std::string(value)).find("chunked") != std::string::npos;
        }
    }
    return head;
}

ConnectionGate::ConnectionGate(Limits limits, ReadyHandler ready)
    : m_limits(limits), m_ready(std::move(ready)), m_wakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    if (m_wakeFd < 0) {
        throw std::system_error(errno, std::generic_category(), "eventfd");
    }
    // Started last, once the wake descriptor is known to be valid, because run() uses the members
    // right away.
    m_thread = std::thread([this] { run(); });
}

// The order is fixed: set the flag, wake the loop so that it sees the flag, join, and only then
// close the descriptor the loop was polling.
ConnectionGate::~ConnectionGate()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    wake();
    m_thread.join();
    ::close(m_wakeFd);
}

// An eventfd adds up what is written to it, so three wakes before the loop gets round to it are
// cleared by a single read.
void ConnectionGate::wake()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(m_wakeFd, &one, sizeof one);
}

void ConnectionGate::admit(std::shared_ptr<GatedConnection> connection, bool keptAlive)
{
    const int flags = ::fcntl(connection->socket, F_GETFL, 0);
    ::fcntl(connection->socket, F_SETFL, flags | O_NONBLOCK);
    // Only a reused connection with nothing buffered is idle and gets the keep-alive time. A new
    // connection, or one whose next request has partly arrived, has to complete its head within
    // headTimeout.
    connection->idle = keptAlive && connection->buffered.empty();
    connection->deadline =
        Clock::now() + (connection->idle ? m_limits.keepAliveTimeout : m_limits.headTimeout);
    enqueue(std::move(connection));
}

// Ends the sending side but keeps reading for up to drainTimeout. Closing a socket with unread
// input can make TCP reset the connection, and the client could then lose the answer it was just
// sent.
void ConnectionGate::closeGracefully(std::shared_ptr<GatedConnection> connection)
{
    ::shutdown(connection->socket, SHUT_WR);
    connection->draining = true;
    connection->buffered.clear();
    connection->deadline = Clock::now() + m_limits.drainTimeout;
    enqueue(std::move(connection));
}

void ConnectionGate::enqueue(std::shared_ptr<GatedConnection> connection)
{
    {
        std::lock_guard lock(m_mutex);
        // Counts both the connections the loop watches and those still queued for it, so a burst
        // between two passes is held to the limit too.
        if (m_stopping || m_waiting + m_arrivals.size() >= m_limits.maxConnections) {
            // Full: the connection closes as it goes out of scope.
            return;
        }
        m_arrivals.push_back(std::move(connection));
    }
    wake();
}

std::size_t ConnectionGate::waiting() const
{
    std::lock_guard lock(m_mutex);
    return m_waiting + m_arrivals.size();
}

bool ConnectionGate::receive(GatedConnection &connection)
{
    // More than a head and a small body is never needed to judge; a draining
    // connection is read in slices so that one fast sender cannot hold the
    // loop.
    const std::size_t enough = m_limits.maxHeadBytes + m_limits.maxBufferedBodyBytes + 1;
    constexpr std::size_t kSlice = 256 * 1024;
    char chunk[16 * 1024];
    for (std::size_t taken = 0; taken < kSlice;) {
        // Stops reading once there is enough to judge and leaves the rest in the kernel. The limit
        // is above the largest head plus the largest buffered body, so a request that judge()
        // waits for can always be completed.
        if (!connection.draining && connection.buffered.size() >= enough) {
            return true;
        }
        const ssize_t got = ::recv(connection.socket, chunk, sizeof chunk, MSG_DONTWAIT);
        if (got > 0) {
            taken += static_cast<std::size_t>(got);
            if (!connection.draining) {
                connection.buffered.append(chunk, static_cast<std::size_t>(got));
            }
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            return true;
        }
        return false; // closed by the client, or failed
    }
    return true;
}

ConnectionGate::Verdict ConnectionGate::judge(GatedConnection &connection) const
{
    const RequestHead head = scanRequestHead(connection.buffered);
    // An unfinished head is refused as soon as it exceeds the limit, so a client that never sends
    // the blank line cannot make the gate wait for more.
    if (!head.complete) {
        if (connection.buffered.size() > m_limits.maxHeadBytes) {
            sendStatus(connection.socket, "431 Request Header Fields Too Large");
            return Verdict::Drop;
        }
        return Verdict::Wait;
    }
    if (head.bytes > m_limits.maxHeadBytes) {
        sendStatus(connection.socket, "431 Request Header Fields Too Large");
        return Verdict::Drop;
    }
    if (head.malformed) {
        sendStatus(connection.socket, "400 Bad Request");
        return Verdict::Drop;
    }
    connection.headBytes = head.bytes;
    connection.contentLength = head.contentLength;
    connection.chunked = head.chunked;
    // A small body waits here too; a larger one is streamed by the handler,
    // which first checks the caller and the size.
    if (!head.chunked && head.contentLength <= m_limits.maxBufferedBodyBytes &&
        connection.buffered.size() < head.bytes + head.contentLength) {
        // A head of 200 bytes with a length of 50 waits until 250 bytes are buffered. Chunked
        // bodies skip this wait, as their size is not known in advance.
        return Verdict::Wait;
    }
    return Verdict::Ready;
}

void ConnectionGate::run()
{
    std::vector<std::shared_ptr<GatedConnection>> connections;
    std::vector<pollfd> watched;
    while (true) {
        const auto now = Clock::now();
        // With no connections poll() waits without limit for a wake; otherwise it waits until the
        // nearest deadline. Rounding up matters: 0.4 ms left becomes 1, where 0 would make the
        // loop spin until the deadline passes.
        int timeoutMs = -1;
        for (const auto &connection : connections) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(connection->deadline - now).count();
            timeoutMs = timeoutMs < 0 ? static_cast<int>(std::max<long long>(left, 0))
                                      : std::min(timeoutMs, static_cast<int>(std::max<long long>(left, 0)));
        }
        watched.assign(1, pollfd{m_wakeFd, POLLIN, 0});
        for (const auto &connection : connections) {
            watched.push_back(pollfd{connection->socket, POLLIN, 0});
        }
        ::poll(watched.data(), watched.size(), timeoutMs);

        std::vector<std::shared_ptr<GatedConnection>> arrivals;
        if (watched[0].revents & POLLIN) {
            // The counter is cleared before the queue is taken. An arrival queued after the swap
            // then raises it again and is picked up in the next pass instead of being overlooked.
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t ignored = ::read(m_wakeFd, &count, sizeof count);
            std::lock_guard lock(m_mutex);
            if (m_stopping) {
                return;
            }
            arrivals.swap(m_arrivals);
        }

        std::vector<std::shared_ptr<GatedConnection>> kept;
        std::vector<std::shared_ptr<GatedConnection>> ready;
        const auto checked = Clock::now();
        // Owns the connection it is given: moving it to ready or kept preserves it, and returning
        // without doing so closes it.
        const auto settle = [&](std::shared_ptr<GatedConnection> connection, bool readable) {
            if (readable) {
                const bool wasIdle = connection->idle;
                const std::size_t before = connection->buffered.size();
                if (!receive(*connection)) {
                    return; // dropped: closes as it goes out of scope
                }
                // The first bytes of the next request end the idle state and start the head
                // timeout. Later bytes do not extend it, so sending slowly gains no time.
                if (wasIdle && connection->buffered.size() > before) {
                    connection->idle = false;
                    connection->deadline = checked + m_limits.headTimeout;
                }
            }
            const Verdict verdict =
                connection->draining || connection->buffered.empty() ? Verdict::Wait : judge(*connection);
            if (verdict == Verdict::Ready) {
                ready.push_back(std::move(connection));
            } else if (verdict == Verdict::Wait) {
                // Looked at only while the request is incomplete, so one that completes right at
                // its deadline is still handed over.
                if (checked >= connection->deadline) {
                    if (!connection->idle && !connection->draining) {
                        sendStatus(connection->socket, "408 Request Timeout");
                    }
                    return;
                }
                kept.push_back(std::move(connection));
            }
        };
        for (std::size_t i = 0; i < connections.size(); ++i) {
            // Entry 0 of watched is the wake descriptor, hence the shift by one; connections must
            // not change between filling watched and this loop. Hang-ups and errors count as
            // readable so that recv() reports them.
            settle(std::move(connections[i]), (watched[i + 1].revents & (POLLIN | POLLHUP | POLLERR)) != 0);
        }
        // A kept-alive connection may bring its next request along already.
        for (auto &connection : arrivals) {
            settle(std::move(connection), false);
        }
        connections.swap(kept);
        {
            std::lock_guard lock(m_mutex);
            m_waiting = connections.size();
        }
        // Runs on the loop's own thread, so a slow handler delays all the other connections. The
        // mutex is not held here, which lets the handler call admit or closeGracefully directly.
        for (auto &connection : ready) {
            m_ready(std::move(connection));
        }
    }
}

} // namespace devbackend
