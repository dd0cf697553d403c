// Request dispatch of the stand-in.
#include "devbackend_server.h"

#include "crypto.h"

#include <QJsonObject>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

namespace devbackend {

namespace {

const std::string kRestPrefix = "/rest/v1/";
const std::string kRpcPrefix = "/rest/v1/rpc/";
const std::string kObjectPrefix = "/storage/v1/object/";
const std::string kControlPrefix = "/__control/";

bool startsWith(const std::string &text, const std::string &prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// Reads a streamed body away unanswered, so the connection stays usable.
void discardBody(const httplib::ContentReader *content)
{
    if (content != nullptr) {
        (*content)([](const char *, size_t) { return true; });
    }
}

HttpReply notFound()
{
    return jsonReply(404, QJsonObject{{"message", "Not found"}});
}

void writeReadyFile(const std::string &path, int port)
{
    const std::string partial = path + ".partial";
    {
        std::ofstream out(partial, std::ios::trunc);
        out << port << '\n';
    }
    std::filesystem::rename(partial, path);
}

} // namespace

DevBackendServer::DevBackendServer(Settings settings)
    : m_settings(std::move(settings)), m_database(m_settings.databaseConnInfo),
      m_auth(m_database, m_settings, m_clock), m_rest(m_database, m_catalog, m_settings),
      m_files(m_database, m_settings, m_clock,
              [this] { return "http://127.0.0.1:" + std::to_string(m_port); }),
      m_control(m_clock, [this] { resetData(); })
{
}

void DevBackendServer::run()
{
    m_catalog.load(m_database.connection());
    m_files.prepare();

    const int threads = m_settings.workerThreads;
    m_server.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    m_server.set_payload_max_length(static_cast<size_t>(m_settings.maxUploadBytes) + 1024 * 1024);
    const auto plain = [this](const httplib::Request &request, httplib::Response &response) {
        handle(request, response, nullptr);
    };
    m_server.Get(".*", plain);
    m_server.Post(".*", plain);
    m_server.Patch(".*", plain);
    m_server.Delete(".*", plain);
    m_server.Put(".*",
                 [this](const httplib::Request &request, httplib::Response &response,
                        const httplib::ContentReader &content) { handle(request, response, &content); });

    m_port = m_settings.port == 0
                 ? m_server.bind_to_any_port("127.0.0.1")
                 : (m_server.bind_to_port("127.0.0.1", m_settings.port) ? m_settings.port : -1);
    if (m_port <= 0) {
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    if (!m_settings.readyFile.empty()) {
        writeReadyFile(m_settings.readyFile, m_port);
    }
    std::cerr << "vantoro-devbackend listening on http://127.0.0.1:" << m_port
              << (m_settings.controlEnabled ? " (control endpoint enabled)" : "") << std::endl;
    m_server.listen_after_bind();
}

void DevBackendServer::handle(const httplib::Request &request, httplib::Response &response,
                              const httplib::ContentReader *content)
{
    const auto started = std::chrono::steady_clock::now();
    const bool loggable = !startsWith(request.path, kControlPrefix) && request.path != "/health";
    LoggedRequest entry{
        0, request.method, request.path, ControlPanel::redactedQuery(queryParams(request.target)), 0, {}, 0};

    std::optional<FaultRule> fault;
    if (m_settings.controlEnabled && loggable) {
        fault = m_control.takeFault(request.method, request.path);
    }
    HttpReply reply;
    bool dropped = false;
    if (fault) {
        discardBody(content);
        if (fault->delayMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(fault->delayMs));
        }
        entry.fault = fault->drop ? "drop" : fault->status != 0 ? "status" : "delay";
    }
    if (fault && fault->drop) {
        dropped = true;
        // The headers go out announcing a body that never comes; the
        // connection then closes, which the client sees as a broken transfer.
        response.status = 500;
        response.set_content_provider(1, "application/json",
                                      [](size_t, size_t, httplib::DataSink &) { return false; });
    } else if (fault && fault->status != 0) {
        reply = rawJsonReply(fault->status, fault->body);
        send(reply, response);
    } else {
        try {
            reply = route(request, content);
        } catch (const PgError &error) {
            std::cerr << "database error on " << request.method << " " << request.path << ": " << error.what()
                      << std::endl;
            reply = RestApi::pgErrorReply(error, false);
        } catch (const std::exception &error) {
            std::cerr << "error on " << request.method << " " << request.path << ": " << error.what()
                      << std::endl;
            reply = jsonReply(500, QJsonObject{{"message", "internal error"}});
        }
        send(reply, response);
    }

    entry.status = dropped ? 0 : reply.status;
    entry.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    if (loggable) {
        std::cerr << request.method << ' ' << request.path << " -> "
                  << (dropped ? "dropped" : std::to_string(reply.status))
                  << (entry.fault.empty() ? "" : " (injected " + entry.fault + ")") << std::endl;
        if (m_settings.controlEnabled) {
            m_control.record(std::move(entry));
        }
    }
}

std::optional<HttpReply> DevBackendServer::checkApiKey(const httplib::Request &request) const
{
    if (!request.has_header("apikey")) {
        return jsonReply(401, QJsonObject{{"message", "No API key found in request"},
                                          {"hint", "No `apikey` request header was found."}});
    }
    if (!crypto::constantTimeEquals(request.get_header_value("apikey"), m_settings.publishableKey)) {
        return jsonReply(401, QJsonObject{{"message", "Invalid API key"}});
    }
    return std::nullopt;
}

HttpReply DevBackendServer::route(const httplib::Request &request, const httplib::ContentReader *content)
{
    const std::string &path = request.path;
    const std::string &method = request.method;

    if (startsWith(path, kControlPrefix)) {
        return m_settings.controlEnabled ? m_control.handle(request) : notFound();
    }
    if (path == "/health" && method == "GET") {
        m_database.connection().exec("SELECT 1");
        return jsonReply(200, QJsonObject{{"status", "ok"}});
    }
    if (startsWith(path, kObjectPrefix)) {
        const std::string objectPath = path.substr(kObjectPrefix.size());
        if (method == "PUT" && content != nullptr) {
            return m_files.upload(request, objectPath, *content);
        }
        return method == "GET" || method == "HEAD" ? m_files.download(request, objectPath) : notFound();
    }

    const bool rest = startsWith(path, kRestPrefix);
    const bool auth = startsWith(path, "/auth/v1/");
    const bool functions = startsWith(path, "/functions/v1/");
    // No PUT outside the object store.
    if ((!rest && !auth && !functions) || content != nullptr) {
        discardBody(content);
        return notFound();
    }
    if (auto refusal = checkApiKey(request)) {
        return *refusal;
    }

    if (auth) {
        if (path == "/auth/v1/token" && method == "POST") {
            return m_auth.token(request);
        }
        if (path == "/auth/v1/logout" && method == "POST") {
            return m_auth.logout(request);
        }
        if (path == "/auth/v1/user" && method == "GET") {
            return m_auth.user(request);
        }
        return notFound();
    }
    if (functions) {
        if (path == "/functions/v1/provision-user" && method == "POST") {
            return m_auth.provisionUser(request);
        }
        if (path == "/functions/v1/vantoro-files" && method == "POST") {
            const CallerResolution caller = m_auth.resolveCaller(request);
            return m_files.function(request, caller);
        }
        return notFound();
    }

    const CallerResolution caller = m_auth.resolveCaller(request);
    if (caller.state == CallerResolution::State::Invalid) {
        return restErrorReply(401, "PGRST301", caller.reason);
    }
    if (startsWith(path, kRpcPrefix)) {
        if (method != "POST") {
            return restErrorReply(405, "PGRST117", "Unsupported HTTP method: " + method);
        }
        return m_rest.procedure(request, path.substr(kRpcPrefix.size()), caller);
    }
    return m_rest.table(request, path.substr(kRestPrefix.size()), caller);
}

void DevBackendServer::send(const HttpReply &reply, httplib::Response &response)
{
    response.status = reply.status;
    for (const auto &[name, value] : reply.headers) {
        response.set_header(name, value);
    }
    if (!reply.filePath.empty()) {
        auto file = std::make_shared<std::ifstream>(reply.filePath, std::ios::binary);
        response.set_content_provider(static_cast<size_t>(reply.fileSize), reply.contentType,
                                      [file](size_t offset, size_t length, httplib::DataSink &sink) {
                                          char buffer[64 * 1024];
                                          file->seekg(static_cast<std::streamoff>(offset));
                                          const std::streamsize wanted =
                                              static_cast<std::streamsize>(std::min(length, sizeof buffer));
                                          file->read(buffer, wanted);
                                          const std::streamsize got = file->gcount();
                                          return got > 0 && sink.write(buffer, static_cast<size_t>(got));
                                      });
    } else if (!reply.contentType.empty()) {
        response.set_content(reply.body, reply.contentType.c_str());
    }
}

void DevBackendServer::resetData()
{
    std::string tables;
    for (const std::string &name : m_catalog.tableNames()) {
        tables += "public." + quoteIdentifier(name) + ", ";
    }
    m_database.connection().exec("TRUNCATE " + tables +
                                 "auth.refresh_tokens, auth.sessions, auth.users, storage.pending_uploads, "
                                 "storage.objects RESTART IDENTITY");
    m_files.reset();
    m_auth.resetState();
}

} // namespace devbackend
