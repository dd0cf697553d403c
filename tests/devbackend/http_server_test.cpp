// The HTTP front of the stand-in without a database: where a request head
// ends, the NUL checks of requests, and the connection handling of the
// server with short limits: clients that trickle heads or small bodies wait
// in the gate and are cut at their deadline while normal requests go on;
// streamed bodies have a read time-out; connections stay usable between
// requests and pipelined requests are answered; a body refused unread ends
// its connection after the answer; a burst of connections waits for the
// accept loop without being dropped.
#include "connection_gate.h"
#include "http_server.h"
#include "request_checks.h"

#include "devbackend/raw_connection.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace devbackend;
using devbackend_testing::RawConnection;
using namespace std::chrono_literals;

namespace {

TEST(RequestHead, EndAndAnnouncedBody)
{
    const struct {
        std::string received;
        bool complete;
        std::size_t bytes;
        std::uint64_t contentLength;
        bool chunked;
        bool malformed;
    } cases[] = {
        {"GET / HTTP/1.1\r\nHost: x\r\n", false, 0, 0, false, false},
        {"GET / HTTP/1.1\r\nHost: x\r\n\r\n", true, 27, 0, false, false},
        {"GET / HTTP/1.1\r\nHost: x\n\n", false, 0, 0, false, false}, // bare LF lines are not read
        {"POST / HTTP/1.1\r\ncontent-LENGTH:  42 \r\n\r\n{\"a\"", true, 41, 42, false, false},
        {"POST / HTTP/1.1\r\nTransfer-Encoding: Chunked\r\n\r\n5\r\n", true, 47, 0, true, false},
        {"POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", true, 39, 0, false, true},
        {"POST / HTTP/1.1\r\nContent-Length: 1e3\r\n\r\n", true, 40, 0, false, true},
        {"POST / HTTP/1.1\r\nX-Content-Length: 9\r\n\r\n", true, 40, 0, false, false},
    };
    for (const auto &c : cases) {
        const RequestHead head = scanRequestHead(c.received);
        EXPECT_EQ(head.complete, c.complete) << c.received;
        EXPECT_EQ(head.bytes, c.bytes) << c.received;
        EXPECT_EQ(head.contentLength, c.contentLength) << c.received;
        EXPECT_EQ(head.chunked, c.chunked) << c.received;
        EXPECT_EQ(head.malformed, c.malformed) << c.received;
    }
}

TEST(RequestChecks, NulInJsonTexts)
{
    using namespace std::string_literals;
    const struct {
        std::string json;
        bool nul;
    } cases[] = {
        {R"({"email":"a@b.c"})", false},
        {R"({"email":"a@b.c\u0000x"})", true},
        {R"({"e\u0000":"x"})", true},
        {R"(["\u0000"])", true},
        {R"({"a":"\\u0000"})", false}, // an escaped backslash, then plain text
        {R"({"a":"\\\u0000"})", true},
        {R"({"a":"\u00001"})", true},
        {R"({"a":"\u0001\u1000"})", false},
        {R"({"a":"x\"\u0000"})", true},
        {"{\"a\":\"x\0\"}"s, true}, // raw
        {"{\"a\":1}\0"s, true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(jsonTextHasNul(c.json), c.nul) << c.json;
    }
}

TEST(RequestChecks, NulInPathQueryAndHeaders)
{
    using namespace std::string_literals;
    const auto request = [](std::string target, httplib::Headers headers = {}) {
        httplib::Request r;
        r.target = target;
        r.path = target.substr(0, target.find('?'));
        r.headers = std::move(headers);
        return r;
    };
    EXPECT_FALSE(requestHeadHasNul(request("/rest/v1/clients?id=eq.1&name=eq.a%20b", {{"apikey", "k"}})));
    EXPECT_TRUE(requestHeadHasNul(request("/rest/v1/clients?name=eq.a%00b")));
    EXPECT_TRUE(requestHeadHasNul(request("/rest/v1/clients?na%00me=eq.a")));
    EXPECT_TRUE(requestHeadHasNul(request("/rest/v1/clients?or=(name.eq.x%00,id.eq.1)")));
    EXPECT_TRUE(requestHeadHasNul(request("/rest/v1/cli\0ents"s)));
    EXPECT_TRUE(requestHeadHasNul(request("/rest/v1/clients", {{"apikey", "k\0x"s}})));
    EXPECT_TRUE(requestHeadHasNul(request("/rest/v1/clients", {{"Pre\0fer"s, "x"}})));
}

// A server with short limits and three handlers: a plain answer, a body
// echo that reads the whole body, and a refusal that never reads it.
class HttpServerTest : public ::testing::Test {
protected:
    static constexpr auto kHeadTimeout = 400ms;
    static constexpr auto kReadTimeout = 300ms;

    void SetUp() override { start(kHeadTimeout); }

    void start(std::chrono::milliseconds headTimeout)
    {
        HttpServer::Limits limits;
        limits.gate.headTimeout = headTimeout;
        limits.gate.keepAliveTimeout = 400ms;
        limits.gate.maxBufferedBodyBytes = 1024;
        limits.gate.drainTimeout = 200ms;
        limits.readTimeout = kReadTimeout;
        limits.bodyTimeout = 2s;
        limits.workers = 2;
        server = std::make_unique<HttpServer>(limits);
        server->Get("/hello", [](const httplib::Request &, httplib::Response &response) {
            response.set_content("hi", "text/plain");
        });
        server->Post("/echo", [](const httplib::Request &, httplib::Response &response,
                                 const httplib::ContentReader &content) {
            std::string body;
            const bool complete = content([&](const char *data, size_t length) {
                body.append(data, length);
                return true;
            });
            response.status = complete ? 200 : 408;
            response.set_content(std::to_string(body.size()), "text/plain");
        });
        server->Post("/refuse", [](const httplib::Request &, httplib::Response &response,
                                   const httplib::ContentReader &) { response.status = 413; });
        port = server->bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        listener = std::thread([this] { server->listen_after_bind(); });
    }

    void TearDown() override
    {
        server->stop();
        listener.join();
        server.reset();
    }

    // A normal request on a connection of its own; its status, 0 if none.
    int hello()
    {
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(5, 0);
        const auto answer = client.Get("/hello");
        return answer ? answer->status : 0;
    }

    // Twenty slow clients: half send half a head, half announce a small
    // body and send a part of it.
    std::vector<std::unique_ptr<RawConnection>> openSlowConnections()
    {
        std::vector<std::unique_ptr<RawConnection>> slow;
        for (int i = 0; i < 20; ++i) {
            slow.push_back(std::make_unique<RawConnection>(port));
            EXPECT_TRUE(slow.back()->send(i % 2 == 0 ? std::string("GET /hello HTTP/1.1\r\nHost: x\r\n")
                                                     : std::string("POST /echo HTTP/1.1\r\nHost: x\r\n"
                                                                   "Content-Length: 100\r\n\r\n0123456789")));
        }
        return slow;
    }

    // Waits (at most `patience`, a bound for a loaded machine, not a
    // measure) until `count` connections wait in the gate.
    void waitForWaitingConnections(size_t count, std::chrono::milliseconds patience)
    {
        const auto until = std::chrono::steady_clock::now() + patience;
        while (server->waitingConnections() != count && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(10ms);
        }
    }

    std::unique_ptr<HttpServer> server;
    std::thread listener;
    int port = 0;
};

// With deadlines far beyond the client's 5 s read time-out, a normal request
// is answered only if the slow ones wait in the gate without a worker: were
// they holding the two workers, it would get no answer before they are cut.
class HttpServerLongDeadlineTest : public HttpServerTest {
protected:
    void SetUp() override { start(60s); }
};

TEST_F(HttpServerLongDeadlineTest, NormalRequestsAreAnsweredWhileSlowOnesWaitInTheGate)
{
    const auto slow = openSlowConnections();
    ASSERT_FALSE(HasFailure());
    waitForWaitingConnections(slow.size(), 10s);
    ASSERT_EQ(server->waitingConnections(), slow.size());
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(hello(), 200) << "a normal request waited for slow ones";
    }
    EXPECT_GE(server->waitingConnections(), slow.size()) << "the slow ones still wait, none was answered";
}

TEST_F(HttpServerTest, SlowHeadsAndSmallBodiesWaitInTheGateAndAreCutAtTheirDeadline)
{
    // Ten times as many slow clients as there are workers.
    const auto slow = openSlowConnections();
    ASSERT_FALSE(HasFailure());
    // One more that keeps sending a header byte now and then: progress does
    // not move its deadline.
    RawConnection trickler(port);
    ASSERT_TRUE(trickler.send("GET /hello HTTP/1.1\r\nX-Slow: "));
    std::atomic<bool> trickling = true;
    std::thread feeder([&] {
        while (trickling && trickler.send("a")) {
            std::this_thread::sleep_for(50ms);
        }
    });

    for (auto &connection : slow) {
        const auto answer = connection->readAnswer(kHeadTimeout + 1s);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(RawConnection::statusOf(*answer), 408);
        EXPECT_TRUE(connection->waitForClose(1s));
    }
    const auto answer = trickler.readAnswer(kHeadTimeout + 1s);
    trickling = false;
    feeder.join();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(RawConnection::statusOf(*answer), 408);
    // Nothing is left waiting (the gate lets go of a connection just after
    // its last answer).
    waitForWaitingConnections(0, 2s);
    EXPECT_EQ(server->waitingConnections(), 0u);
}

TEST_F(HttpServerTest, AStreamedBodyThatStallsEndsAtTheReadTimeout)
{
    // Larger than what waits in the gate: the handler reads it on a worker.
    RawConnection stalled(port);
    ASSERT_TRUE(stalled.send("POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\n0123456789"));
    const auto answer = stalled.readAnswer(kReadTimeout + 1s);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(RawConnection::statusOf(*answer), 408);
    EXPECT_TRUE(stalled.waitForClose(1s));

    // A whole large body goes through.
    RawConnection fast(port);
    ASSERT_TRUE(fast.send("POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\n" +
                          std::string(100000, 'x')));
    const auto echoed = fast.readAnswer(2s);
    ASSERT_TRUE(echoed.has_value());
    EXPECT_EQ(RawConnection::statusOf(*echoed), 200);
    EXPECT_NE(echoed->find("\r\n\r\n100000"), std::string::npos);
}

TEST_F(HttpServerTest, ConnectionsCarryPipelinedAndLaterRequestsUntilIdle)
{
    RawConnection connection(port);
    const std::string get = "GET /hello HTTP/1.1\r\nHost: x\r\n\r\n";
    const std::string post = "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc";
    ASSERT_TRUE(connection.send(get + post + get));
    for (const char *body : {"hi", "3", "hi"}) {
        const auto answer = connection.readAnswer(2s);
        ASSERT_TRUE(answer.has_value()) << body;
        EXPECT_EQ(RawConnection::statusOf(*answer), 200);
        EXPECT_EQ(answer->substr(answer->size() - std::string(body).size()), body);
    }
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(connection.send(get));
    EXPECT_TRUE(connection.readAnswer(2s).has_value());
    // Idle past the keep-alive time: closed without an answer.
    EXPECT_TRUE(connection.waitForClose(2s));
}

TEST_F(HttpServerTest, ABodyRefusedUnreadEndsItsConnectionAfterTheAnswer)
{
    // Announced large, never sent: the answer comes at once, then the close.
    RawConnection large(port);
    ASSERT_TRUE(large.send("POST /refuse HTTP/1.1\r\nHost: x\r\nContent-Length: 500000000\r\n\r\n"));
    const auto answer = large.readAnswer(1s);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(RawConnection::statusOf(*answer), 413);
    EXPECT_TRUE(large.waitForClose(2s));

    // A small body the gate already holds is skipped: the connection goes on.
    RawConnection small(port);
    ASSERT_TRUE(small.send("POST /refuse HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nabcde"
                           "GET /hello HTTP/1.1\r\nHost: x\r\n\r\n"));
    const auto refused = small.readAnswer(1s);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(RawConnection::statusOf(*refused), 413);
    const auto next = small.readAnswer(1s);
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(RawConnection::statusOf(*next), 200);
}

// Many clients connecting at once, before the accept loop takes any: every
// connection must wait in the kernel's queue. With the backlog of 5 that
// httplib listens with, the kernel drops the handshakes beyond the first few
// (a client that already sent its request may then be reset); the answer of
// such a call is lost although the server never saw a fault.
TEST(HttpServerAcceptQueue, ABurstOfConnectionsWaitsForTheAcceptLoopAndIsAnswered)
{
    HttpServer::Limits limits;
    limits.workers = 2;
    HttpServer server(limits);
    server.Get("/hello", [](const httplib::Request &, httplib::Response &response) {
        response.set_content("hi", "text/plain");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);

    constexpr int kBurst = 64;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    struct Sockets {
        std::vector<int> fds;
        ~Sockets()
        {
            for (const int fd : fds) {
                ::close(fd);
            }
        }
    } clients;
    std::vector<pollfd> pending;
    for (int i = 0; i < kBurst; ++i) {
        const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ASSERT_GE(client, 0);
        clients.fds.push_back(client);
        pending.push_back(pollfd{client, POLLOUT, 0});
        ASSERT_TRUE(::connect(client, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 ||
                    errno == EINPROGRESS)
            << std::strerror(errno);
    }
    // Every handshake ends while nothing accepts: queued at once, or, where
    // the listening queue is full, refused once the client's retries give up.
    while (!pending.empty()) {
        ::poll(pending.data(), pending.size(), -1);
        std::erase_if(pending, [](const pollfd &entry) { return entry.revents != 0; });
    }
    // Refused or reset by the kernel.
    int unconnected = 0;
    for (const int client : clients.fds) {
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(client, SOL_SOCKET, SO_ERROR, &error, &length);
        unconnected += error != 0;
    }
    ASSERT_EQ(unconnected, 0) << "of " << kBurst << " connections made while the accept loop was not running";

    const std::string request = "GET /hello HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    const timeval patience{10, 0};
    for (const int client : clients.fds) {
        ::fcntl(client, F_SETFL, ::fcntl(client, F_GETFL, 0) & ~O_NONBLOCK);
        ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        EXPECT_EQ(::send(client, request.data(), request.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(request.size()));
    }
    std::thread listener([&] { server.listen_after_bind(); });
    int answered = 0;
    for (const int client : clients.fds) {
        // Connection: close: the answer ends where the server closes.
        std::string answer;
        char chunk[4096];
        ssize_t got = 0;
        while ((got = ::recv(client, chunk, sizeof chunk, 0)) > 0) {
            answer.append(chunk, static_cast<std::size_t>(got));
        }
        answered += RawConnection::statusOf(answer) == 200 && answer.ends_with("\r\n\r\nhi");
    }
    EXPECT_EQ(answered, kBurst);
    server.stop();
    listener.join();
}

} // namespace
