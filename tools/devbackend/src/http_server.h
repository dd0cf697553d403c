// The stand-in's HTTP server: cpp-httplib's request parsing, routing and
// answers, with the connections kept by the stand-in itself. Accepted
// connections wait in the ConnectionGate until their request head (and a
// small body) has arrived, so slow or stalled clients hold no worker thread;
// only then does a worker parse and answer the request. A body that is
// streamed by its handler has a read time-out (no byte for that long) and a
// deadline; a connection stays open between requests and goes back to the
// gate while it is idle.
#pragma once

#include "connection_gate.h"

#include <httplib.h>

#include <chrono>
#include <memory>
#include <string>

namespace devbackend {

class HttpServer : public httplib::Server {
public:
    struct Limits {
        ConnectionGate::Limits gate;
        std::chrono::milliseconds readTimeout{10000};  // a streamed body sending nothing for this long ends
        std::chrono::milliseconds bodyTimeout{30000};  // a streamed body must be in within this, plus one
                                                       // second per MiB it announces
        std::chrono::milliseconds writeTimeout{10000}; // a client not reading the answer for this long
        std::size_t workers = 16;
    };

    explicit HttpServer(Limits limits);
    ~HttpServer() override;

    // Bind as httplib::Server does, then let the kernel queue as many
    // connections as it allows until the accept loop takes them. httplib
    // listens with a backlog of 5: a burst of clients connecting at once
    // overflows that queue, and a connection the kernel then drops or resets
    // never reaches the server, so its client gets no answer.
    int bind_to_any_port(const std::string &host, int socket_flags = 0);
    bool bind_to_port(const std::string &host, int port, int socket_flags = 0);

    // Connections waiting in the gate (for tests).
    std::size_t waitingConnections() const { return m_gate->waiting(); }

private:
    void deepenAcceptQueue();

    // Called by the accept loop for every new connection (inline: see the
    // constructor); hands it to the gate instead of processing it.
    bool process_and_close_socket(socket_t sock) override;
    // One request of a connection that the gate found ready, on a worker.
    void serve(const std::shared_ptr<GatedConnection> &connection);

    const Limits m_limits;
    std::unique_ptr<httplib::ThreadPool> m_workers;
    std::unique_ptr<ConnectionGate> m_gate;
};

} // namespace devbackend
