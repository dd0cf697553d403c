// The waiting room of the stand-in's HTTP server: one thread that watches
// every connection whose request has not fully arrived (new connections and
// kept-alive ones between requests) with poll(), reads what comes without
// blocking, and hands a connection to the workers only once its request head
// and, when it announces a small one, its whole body are in memory. A client
// that trickles its header lines (or a small body) thus holds no worker; it
// is dropped when its time runs out. Not a parser: cpp-httplib parses the
// request afterwards; the gate only finds where the head ends and what body
// length it announces.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace devbackend {

// A client connection of the server; owns its socket.
struct GatedConnection {
    explicit GatedConnection(int socket) : socket(socket) {}
    ~GatedConnection();
    GatedConnection(const GatedConnection &) = delete;
    GatedConnection &operator=(const GatedConnection &) = delete;

    int socket;
    // Received bytes not yet handed to the request parser (the head, a body,
    // or the start of a pipelined next request).
    std::string buffered;
    // Set by the gate when the connection leaves it: where the head ends in
    // buffered and what the head announces.
    std::size_t headBytes = 0;
    std::uint64_t contentLength = 0;
    bool chunked = false;
    int requestsServed = 0;
    std::chrono::steady_clock::time_point deadline;
    bool idle = false;     // kept alive, no byte of the next request yet
    bool draining = false; // answered and closing: what still comes is read away
};

// Where a request head ends within received bytes and the body it announces.
struct RequestHead {
    bool complete = false;
    std::size_t bytes = 0;           // head length including its blank line
    std::uint64_t contentLength = 0; // 0 without a Content-Length header
    bool chunked = false;
    bool malformed = false; // a Content-Length that is not a number
};
RequestHead scanRequestHead(std::string_view received);

class ConnectionGate {
public:
    struct Limits {
        std::chrono::milliseconds headTimeout{10000};     // from the connection's start (or the first
                                                          // byte of a later request) to the end of
                                                          // its head (and small body)
        std::chrono::milliseconds keepAliveTimeout{5000}; // idle wait for the next request
        std::size_t maxHeadBytes = 64 * 1024;             // a longer head is refused
        std::size_t maxBufferedBodyBytes = 64 * 1024;     // bodies up to this wait in the gate
        std::size_t maxConnections = 1024;                // waiting at once; more are closed
        std::chrono::milliseconds drainTimeout{2000};     // of a connection closing gracefully
    };
    using ReadyHandler = std::function<void(std::shared_ptr<GatedConnection>)>;

    ConnectionGate(Limits limits, ReadyHandler ready);
    ~ConnectionGate();
    ConnectionGate(const ConnectionGate &) = delete;
    ConnectionGate &operator=(const ConnectionGate &) = delete;

    // Takes a new connection (keptAlive false) or one that has been served
    // and stays open (true). Never blocks.
    void admit(std::shared_ptr<GatedConnection> connection, bool keptAlive);

    // Ends a connection whose client may still be sending (a body the server
    // refused unread): stops writing, reads away what comes for a moment so
    // that the answer is not lost to a reset, then closes. Never blocks.
    void closeGracefully(std::shared_ptr<GatedConnection> connection);
    // Connections waiting now (for tests and the log).
    std::size_t waiting() const;

private:
    void run();
    // Reads what the socket has; false when the connection is to be dropped.
    bool receive(GatedConnection &connection);
    enum class Verdict { Wait, Ready, Drop };
    Verdict judge(GatedConnection &connection) const;
    void wake();
    void enqueue(std::shared_ptr<GatedConnection> connection);

    const Limits m_limits;
    const ReadyHandler m_ready;
    int m_wakeFd = -1;
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<GatedConnection>> m_arrivals; // guarded by m_mutex
    std::size_t m_waiting = 0;                                // guarded by m_mutex
    bool m_stopping = false;                                  // guarded by m_mutex
    std::thread m_thread;
};

} // namespace devbackend
