// Hostile load on the stand-in: fifty clients that trickle their requests
// (heads never finished, small bodies never finished) while normal traffic
// goes on, which must still be answered within a second per request; and
// large bodies, which the server refuses by their announced size and by the
// caller before reading them, or streams (uploads), so that its memory stays
// bounded. The cut of slow clients at their deadline, with short limits, is
// in http_server_test.cpp.
#include "devbackend/devbackend_fixture.h"
#include "devbackend/raw_connection.h"

#include <atomic>
#include <fstream>
#include <thread>

using namespace devbackend_testing;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

// The resident memory of a process in kB, sampled in the background; the
// highest sample is the peak over the sampling.
class MemorySampler {
public:
    explicit MemorySampler(int pid) : m_pid(pid)
    {
        m_thread = std::thread([this] {
            while (!m_stop) {
                m_peakKb = std::max(m_peakKb.load(), residentKb(m_pid));
                std::this_thread::sleep_for(2ms);
            }
        });
    }
    ~MemorySampler()
    {
        m_stop = true;
        m_thread.join();
    }
    long peakKb() const { return m_peakKb; }

    static long residentKb(int pid)
    {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("VmRSS:", 0) == 0) {
                return std::atol(line.c_str() + 6);
            }
        }
        return 0;
    }

private:
    const int m_pid;
    std::atomic<bool> m_stop = false;
    std::atomic<long> m_peakKb = 0;
    std::thread m_thread;
};

class OverloadTest : public DevBackendTest {
protected:
    void prepare() override
    {
        ASSERT_NO_FATAL_FAILURE(seedCompany("A", 100));
        seed("interventions",
             QJsonArray{QJsonObject{{"id", 110}, {"company_code", "A"}, {"client_name", "Cliente A"}}});
        signInTechnicianOf("A");
    }

    std::string head(const std::string &method, const std::string &path, const std::string &extra = {})
    {
        return method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + api().env().publishableKey +
               "\r\n" + extra;
    }

    // Sends a head announcing a body of that size, then as much of the body
    // as the server takes; the status of the answer (0 if none came).
    int announceBody(const std::string &path, std::size_t size, const std::string &token)
    {
        RawConnection connection(api().env().port);
        const std::string authorization = token.empty() ? "" : "Authorization: Bearer " + token + "\r\n";
        if (!connection.send(head("POST", path, authorization) +
                             "Content-Type: application/json\r\nContent-Length: " + std::to_string(size) +
                             "\r\n\r\n")) {
            return 0;
        }
        const std::string chunk(1 << 20, ' ');
        for (std::size_t sent = 0; sent < size && connection.send(chunk); sent += chunk.size()) {
        }
        const auto answer = connection.readAnswer(5s);
        return answer ? RawConnection::statusOf(*answer) : 0;
    }
};

TEST_F(OverloadTest, FiftySlowClientsDoNotStarveNormalRequests)
{
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 50; ++i) {
        slow.push_back(std::make_unique<RawConnection>(api().env().port));
        ASSERT_TRUE(slow.back()->connected());
        // Heads that never end, some of them growing line by line; small
        // bodies that never end.
        ASSERT_TRUE(slow.back()->send(i % 5 == 4 ? head("POST", "/rest/v1/rpc/current_session_is_valid",
                                                        "Content-Length: 2000\r\n\r\n{\"")
                                                 : head("GET", "/rest/v1/interventions")));
    }
    std::atomic<bool> trickling = true;
    std::thread trickler([&] {
        for (int round = 0; trickling; ++round) {
            for (int i = 0; i < 50; i += 2) {
                slow[static_cast<std::size_t>(i)]->send(
                    i % 5 == 4 ? " " : "X-Slow-" + std::to_string(round) + ": a\r\n");
            }
            std::this_thread::sleep_for(100ms);
        }
    });

    // Normal traffic of a signed-in technician and of the sign-in itself.
    const struct {
        const char *what;
        std::function<HttpResult()> request;
        int status;
    } requests[] = {
        {"health", [&] { return api().get("/health"); }, 200},
        {"read",
         [&] { return api().get("/rest/v1/interventions?company_code=eq.A&order=id.desc&limit=1000"); }, 200},
        {"procedure", [&] { return api().post("/rest/v1/rpc/current_session_is_valid", QJsonObject{}); },
         200},
        {"write",
         [&] {
             return api().patch("/rest/v1/interventions?id=eq.110", QJsonObject{{"technician_notes", "ok"}});
         },
         204},
        {"provision", [&] { return api().provision(technicianEmail("A"), "technician-pass-A", "A"); }, 200},
    };
    for (int round = 0; round < 6; ++round) {
        for (const auto &r : requests) {
            const auto started = Clock::now();
            const HttpResult result = r.request();
            const auto took = Clock::now() - started;
            EXPECT_EQ(result.status, r.status) << r.what << ": " << result.body;
            EXPECT_LT(took, 1s) << r.what << " took "
                                << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                                << " ms";
        }
    }
    trickling = false;
    trickler.join();
    // The slow clients got no answer: they are still waiting for their time to run out.
    for (auto &connection : slow) {
        EXPECT_FALSE(connection->readAnswer(0ms).has_value());
    }
}

TEST_F(OverloadTest, LargeBodiesAreRefusedUnreadOrStreamedAndMemoryStaysBounded)
{
    const int pid = api().env().serverPid;
    ASSERT_GT(MemorySampler::residentKb(pid), 0) << "the server's memory cannot be read";
    const std::string token = api().accessToken();
    constexpr std::size_t kBody = 49u << 20;
    constexpr std::size_t kUpload = 48u << 20;
    const long before = MemorySampler::residentKb(pid);
    long peak = 0;
    {
        MemorySampler sampler(pid);
        // Signed out, the limit is a small one; signed in, 16 MB. Either way
        // the announced size decides, before a byte of the body is read.
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(announceBody("/rest/v1/clients", kBody, ""), 413);
            EXPECT_EQ(announceBody("/functions/v1/provision-user", kBody, ""), 413);
            EXPECT_EQ(announceBody("/rest/v1/interventions", kBody, token), 413);
        }
        // A caller whose token is not genuine is refused before its body too.
        EXPECT_EQ(announceBody("/rest/v1/interventions", kBody, token + "x"), 401);

        // A file body streams into its file.
        const HttpResult url = api().post("/functions/v1/vantoro-files",
                                          QJsonObject{{"action", "upload-url"},
                                                      {"bucket", "signatures"},
                                                      {"path", "A/signatures/large.bin"},
                                                      {"size", static_cast<qint64>(kUpload)},
                                                      {"contentType", "application/octet-stream"}});
        ASSERT_EQ(url.status, 200) << url.body;
        const std::string uploadUrl = url.object().value("url").toString().toStdString();
        RawConnection upload(api().env().port);
        ASSERT_TRUE(upload.send("PUT " + uploadUrl.substr(api().env().url.size()) +
                                " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/octet-stream\r\n"
                                "Content-Length: " +
                                std::to_string(kUpload) + "\r\n\r\n"));
        const std::string chunk(1 << 20, 'x');
        for (std::size_t sent = 0; sent < kUpload; sent += chunk.size()) {
            ASSERT_TRUE(upload.send(chunk));
        }
        const auto answer = upload.readAnswer(10s);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(RawConnection::statusOf(*answer), 200) << *answer;
        peak = sampler.peakKb();
    }
    RecordProperty("server_growth_kb", static_cast<int>(peak - before));
    EXPECT_LT(peak - before, 24 * 1024) << "the server grew from " << before << " kB to " << peak << " kB";

    // Within the limit a JSON body is taken; past it, also when its size is
    // not announced (chunked), it is refused.
    const QString notes(15 << 20, QChar('n'));
    api().signIn(officeEmail("A"), "office-pass-A", "A");
    const HttpResult large = api().post(
        "/rest/v1/clients",
        QJsonObject{{"id", 150}, {"company_code", "A"}, {"name", "Con note lunghe"}, {"notes", notes}});
    EXPECT_EQ(large.status, 201) << large.body.substr(0, 200);
    EXPECT_EQ(announceBody("/rest/v1/clients", (16u << 20) + 1, api().accessToken()), 413);
    RawConnection chunked(api().env().port);
    ASSERT_TRUE(chunked.send(head("POST", "/functions/v1/provision-user",
                                  "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n")));
    const std::string piece(32 * 1024, ' ');
    for (int i = 0; i < 4; ++i) {
        chunked.send("8000\r\n" + piece + "\r\n");
    }
    chunked.send("0\r\n\r\n");
    const auto refused = chunked.readAnswer(5s);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(RawConnection::statusOf(*refused), 413) << *refused;
}

} // namespace
