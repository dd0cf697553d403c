// Plain TCP test connection.
#include "devbackend/raw_connection.h"

#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace devbackend_testing {

namespace {

using Clock = std::chrono::steady_clock;

// The remainder is rounded up, so 0.3 ms left polls for 1 ms; rounding down would give 0 and let
// the read loops spin until the deadline. A deadline already past gives 0, not a negative number,
// which poll takes as waiting without end.
int millisecondsUntil(Clock::time_point until)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

} // namespace

RawConnection::RawConnection(int port)
{
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A failure does not throw: m_socket ends at -1, which connected() reports and the destructor
    // skips.
    if (m_socket >= 0 && ::connect(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(m_socket);
        m_socket = -1;
    }
}

RawConnection::~RawConnection()
{
    if (m_socket >= 0) {
        ::close(m_socket);
    }
}

bool RawConnection::send(const std::string &bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // The kernel may take part of the bytes, so the loop goes on at offset sent. MSG_NOSIGNAL
        // makes a write to a closed peer return an error instead of raising SIGPIPE, which would
        // end the test process.
        const ssize_t written = ::send(m_socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(written);
    }
    return true;
}

int RawConnection::statusOf(const std::string &answer)
{
    const std::size_t blank = answer.find(' ');
    return answer.rfind("HTTP/", 0) == 0 && blank != std::string::npos ? std::atoi(answer.c_str() + blank + 1)
                                                                       : 0;
}

std::optional<std::string> RawConnection::readAnswer(std::chrono::milliseconds timeout)
{
    const auto until = Clock::now() + timeout;
    while (true) {
        // Pending bytes are checked before polling, because an earlier read may already have
        // brought in this whole answer.
        const std::size_t headEnd = m_pending.find("\r\n\r\n");
        if (headEnd != std::string::npos) {
            std::size_t length = 0;
            std::string head = m_pending.substr(0, headEnd);
            for (char &c : head) {
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            const std::size_t field = head.find("content-length:");
            if (field != std::string::npos) {
                // 15 is the length of "content-length:", and strtoul skips the blank after it.
                // Without the field the length stays 0 and the answer ends with its head.
                length = std::strtoul(head.c_str() + field + 15, nullptr, 10);
            }
            // With headEnd 40 and length 10, the answer is 54 bytes: the head, the 4-byte
            // separator and the body.
            if (m_pending.size() >= headEnd + 4 + length) {
                std::string answer = m_pending.substr(0, headEnd + 4 + length);
                m_pending.erase(0, answer.size());
                return answer;
            }
        }
        pollfd watched{m_socket, POLLIN, 0};
        // The deadline is set once, so trickled chunks shorten the wait rather than restart it.
        if (::poll(&watched, 1, millisecondsUntil(until)) <= 0) {
            return std::nullopt;
        }
        char chunk[4096];
        const ssize_t got = ::recv(m_socket, chunk, sizeof chunk, 0);
        if (got <= 0) {
            return std::nullopt;
        }
        m_pending.append(chunk, static_cast<std::size_t>(got));
    }
}

bool RawConnection::waitForClose(std::chrono::milliseconds timeout)
{
    const auto until = Clock::now() + timeout;
    while (true) {
        pollfd watched{m_socket, POLLIN, 0};
        if (::poll(&watched, 1, millisecondsUntil(until)) <= 0) {
            return false;
        }
        char chunk[4096];
        const ssize_t got = ::recv(m_socket, chunk, sizeof chunk, 0);
        if (got <= 0) {
            return true;
        }
        // Bytes that arrive before the close are kept, so a later readAnswer can still return
        // them.
        m_pending.append(chunk, static_cast<std::size_t>(got));
    }
}

} // namespace devbackend_testing
