// A plain TCP connection to a local server for tests that must control every
// byte and its timing: trickled heads and bodies, announced bodies that never
// come, pipelined requests, and a look at when the server closes.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace devbackend_testing {

class RawConnection {
public:
    explicit RawConnection(int port);
    ~RawConnection();
    RawConnection(const RawConnection &) = delete;
    RawConnection &operator=(const RawConnection &) = delete;

    bool connected() const { return m_socket >= 0; }
    // False once the server has closed or reset the connection.
    bool send(const std::string &bytes);
    // Reads until one whole answer (head and a Content-Length body) is in,
    // or the time-out passes; nullopt when none came. Bytes after the answer
    // stay for the next call.
    std::optional<std::string> readAnswer(std::chrono::milliseconds timeout);
    // Waits until the server closes the connection (end of stream or reset).
    bool waitForClose(std::chrono::milliseconds timeout);

    // The status code of an answer ("HTTP/1.1 408 ..." gives 408), 0 if none.
    static int statusOf(const std::string &answer);

private:
    int m_socket = -1;
    std::string m_pending;
};

} // namespace devbackend_testing
