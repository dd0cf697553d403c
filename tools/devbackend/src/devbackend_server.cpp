// Request dispatch of the stand-in.
#include "devbackend_server.h"

#include "ascii.h"
#include "crypto.h"
#include "network_time.h"
#include "request_checks.h"
#include "request_scope.h"
#include "server_log.h"

#include <QJsonObject>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace devbackend {

namespace {

const std::string kRestPrefix = "/rest/v1/";
// This prefix lies within kRestPrefix, so it has to be tested first wherever both could match.
const std::string kRpcPrefix = "/rest/v1/rpc/";
const std::string kObjectPrefix = "/storage/v1/object/";
const std::string kControlPrefix = "/__control/";

bool startsWith(const std::string &text, const std::string &prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// The error shape of the endpoint a request went to.
HttpReply refusal(const std::string &path, int status, const std::string &error, const std::string &message)
{
    // Paths that match none of the prefixes get the REST shape. The shape for functions, objects
    // and control requests carries only the error code, so the message is dropped there.
    if (startsWith(path, "/auth/v1/")) {
        return authErrorReply(status, error, message);
    }
    if (startsWith(path, "/functions/v1/") || startsWith(path, kObjectPrefix) ||
        startsWith(path, kControlPrefix)) {
        return functionErrorReply(status, error);
    }
    return restErrorReply(status, error, message);
}

bool hasBody(const httplib::Request &request)
{
    // A missing length is an empty string, and "0" or "000" holds nothing but zeros, so these
    // count as no body. "12" counts as one, and so does an unreadable length such as "abc", which
    // the callers then refuse or answer by closing. A chunked request counts whatever its length
    // says.
    return request.get_header_value("Content-Length").find_first_not_of('0') != std::string::npos ||
           ascii::lower(request.get_header_value("Transfer-Encoding")).find("chunked") != std::string::npos;
}

HttpReply notFound()
{
    return jsonReply(404, QJsonObject{{"message", "Not found"}});
}

void writeReadyFile(const std::string &path, int port)
{
    // The port is written to a neighbouring file and then renamed, so a process waiting for the
    // ready file never sees it empty or half written. The inner block matters: it closes, and
    // thereby flushes, the stream before the rename.
    const std::string partial = path + ".partial";
    {
        std::ofstream out(partial, std::ios::trunc);
        out << port << '\n';
    }
    std::filesystem::rename(partial, path);
}

} // namespace

// The address given to m_files is built when it is asked for, because m_port is known only once
// run() has bound the socket. The gate's maxBufferedBodyBytes takes the same setting that
// answerUnread() compares lengths with; the two must stay equal, or connections would be kept or
// closed wrongly after a refusal.
DevBackendServer::DevBackendServer(Settings settings)
    : m_settings(std::move(settings)), m_database(m_settings.databaseConnInfo),
      m_auth(m_database, m_settings, m_clock), m_rest(m_database, m_catalog, m_settings),
      m_files(m_database, m_settings, m_clock,
              [this] { return "http://127.0.0.1:" + std::to_string(m_port); }),
      m_control(m_clock, [this] { resetData(); }), m_mail(m_settings.mailDir),
      m_signup(m_database, m_settings, m_clock, m_mail), m_tiles(m_settings.mapTileToken),
      m_geocoding(m_settings.mapTileToken),
      m_server(HttpServer::Limits{
          ConnectionGate::Limits{.headTimeout = std::chrono::seconds(m_settings.headerTimeoutSeconds),
                                 .maxBufferedBodyBytes =
                                     static_cast<std::size_t>(m_settings.maxAnonymousJsonBytes)},
          std::chrono::seconds(m_settings.readTimeoutSeconds),
          std::chrono::seconds(m_settings.bodyTimeoutSeconds), std::chrono::seconds(10),
          static_cast<std::size_t>(m_settings.workerThreads)})
{
}

void DevBackendServer::run()
{
    // The clock, the catalogue and the file and mail stores are set up before the socket is bound,
    // so no request can meet them unprepared.
    setRequestClock(&m_clock);
    m_catalog.load(m_database.connection());
    m_files.prepare();
    m_mail.prepare();

    // Every body is read by the handler itself, after the checks of the
    // caller and of the size (an upload's body straight into its file).
    m_server.set_payload_max_length(static_cast<size_t>(m_settings.maxUploadBytes) + 1024 * 1024);
    // Get handlers receive no content reader, and cpp-httplib uses them for HEAD as well. The null
    // pointer tells the code further down that there is nothing to read.
    m_server.Get(".*", [this](const httplib::Request &request, httplib::Response &response) {
        handle(request, response, nullptr);
    });
    const auto streamed = [this](const httplib::Request &request, httplib::Response &response,
                                 const httplib::ContentReader &content) {
        handle(request, response, &content);
    };
    m_server.Post(".*", streamed);
    m_server.Patch(".*", streamed);
    m_server.Delete(".*", streamed);
    m_server.Put(".*", streamed);

    // Port 0 lets the system choose a free one. The two bind calls report failure differently, one
    // with a negative port and the other with false, so the second is mapped to -1 and a single
    // check serves both.
    m_port = m_settings.port == 0
                 ? m_server.bind_to_any_port("127.0.0.1")
                 : (m_server.bind_to_port("127.0.0.1", m_settings.port) ? m_settings.port : -1);
    if (m_port <= 0) {
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    // Seeding waits until the port is known and comes before the ready file, so whoever waits for
    // that file finds the reference rows in place.
    seedReferenceRows();
    if (!m_settings.readyFile.empty()) {
        writeReadyFile(m_settings.readyFile, m_port);
    }
    logLine("vantoro-devbackend listening on http://127.0.0.1:" + std::to_string(m_port) +
            (m_settings.controlEnabled ? " (control endpoint enabled)" : ""));
    m_server.listen_after_bind();
}

void DevBackendServer::handle(const httplib::Request &request, httplib::Response &response,
                              const httplib::ContentReader *content)
{
    const auto started = std::chrono::steady_clock::now();
    // Control requests and health checks are neither logged nor given faults. A rule for "*" thus
    // cannot block the request that removes it, and polling the health path does not use up its
    // count.
    const bool loggable = !startsWith(request.path, kControlPrefix) && request.path != "/health";
    // The query is redacted as the entry is built, so the raw values never reach the log. The
    // sequence of 0 is replaced in ControlPanel::record().
    LoggedRequest entry{
        0, request.method, request.path, ControlPanel::redactedQuery(queryParams(request.target)), 0, {}, 0};

    HttpReply reply;
    bool dropped = false;
    // Before anything looks at them: no text of the request may hold a NUL.
    const bool holdsNul = requestHeadHasNul(request);
    std::optional<FaultRule> fault;
    // takeFault() uses up one of the rule's count, so it is not asked for a request that is
    // refused anyway.
    if (!holdsNul && m_settings.controlEnabled && loggable) {
        fault = m_control.takeFault(request.method, request.path);
    }
    if (fault) {
        // The delay comes first for every kind of fault, so a rule may wait and then drop or fail.
        // The sleep occupies this worker thread for its whole length.
        if (fault->delayMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(fault->delayMs));
        }
        // A rule can combine several effects, and the log names the strongest: a delay of 200 with
        // status 503 is logged as "status", and with drop set as "drop".
        entry.fault = fault->drop ? "drop" : fault->status != 0 ? "status" : "delay";
    }
    if (holdsNul) {
        reply = answerUnread(
            request, refusal(request.path, 400, "invalid_request", "The request holds a NUL character"));
        send(reply, response);
    } else if (fault && fault->drop) {
        // No reply is built on this branch, so the code below goes by this flag and logs status 0.
        dropped = true;
        // The headers go out announcing a body that never comes; the
        // connection then closes, which the client sees as a broken transfer.
        response.status = 500;
        response.set_content_provider(1, "application/json",
                                      [](size_t, size_t, httplib::DataSink &) { return false; });
    } else if (fault && fault->status != 0) {
        // The request is not routed, so an injected status leaves the data untouched. The rule's
        // body is already serialised and goes out as it is, with the type replaced for an HTML
        // page.
        HttpReply injected = rawJsonReply(fault->status, fault->body);
        if (!fault->contentType.empty()) {
            injected.contentType = fault->contentType;
        }
        reply = answerUnread(request, injected);
        send(reply, response);
    } else {
        // Exceptions from the services end here and become replies. PgError has to be caught
        // first, because it is itself a std::exception and would otherwise lose its
        // database-specific answer. In the general case the details go to the log and the client
        // gets a fixed text.
        try {
            reply = route(request, content);
        } catch (const PgError &error) {
            logLine("database error on " + request.method + " " + request.path + ": " + error.what());
            reply = RestApi::pgErrorReply(error, false);
        } catch (const std::exception &error) {
            logLine("error on " + request.method + " " + request.path + ": " + error.what());
            reply = jsonReply(500, QJsonObject{{"message", "internal error"}});
        }
        send(reply, response);
    }

    entry.status = dropped ? 0 : reply.status;
    // The time includes an injected delay but not the sending of a file, whose content is read
    // after this method has returned.
    entry.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    if (loggable) {
        logLine(request.method + ' ' + request.path + " -> " +
                (dropped ? "dropped" : std::to_string(reply.status)) +
                (entry.fault.empty() ? "" : " (injected " + entry.fault + ")"));
        // The entry is moved away here, so the log line above has to read entry.fault first.
        if (m_settings.controlEnabled) {
            m_control.record(std::move(entry));
        }
    }
}

// Returns the refusal to send, or nullopt when the request may go on.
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

// Reads the body up to limit bytes and calls the handler with a copy of the request that holds it.
// The handler runs before this method returns, which is why the callers' lambdas may capture their
// locals by reference, and it does not run at all when the body is refused. A request without a
// body reaches it with an empty one.
HttpReply DevBackendServer::withJsonBody(const httplib::Request &request,
                                         const httplib::ContentReader *content, std::int64_t limit,
                                         const std::function<HttpReply(const httplib::Request &)> &handler)
{
    std::string body;
    // Without a length and not chunked a request has no body (reading on
    // would wait for the connection to end).
    if (content != nullptr && hasBody(request)) {
        const std::string announced = request.get_header_value("Content-Length");
        const std::optional<long long> length = ascii::parseDigits(announced);
        // An announced length that is unreadable or above the limit is refused before a byte is
        // read; a length equal to the limit passes. A chunked request announces none and is
        // measured while it arrives.
        if (!announced.empty() && (!length || *length > limit)) {
            return answerUnread(
                request, refusal(request.path, 413, "payload_too_large",
                                 "The request body is larger than " + std::to_string(limit) + " bytes"));
        }
        bool tooLarge = false;
        const bool complete = (*content)([&](const char *data, size_t length) {
            // The check comes before the append, so the body in memory never exceeds the limit:
            // with a limit of 100 and 90 bytes held, a piece of 20 stops the reading.
            if (static_cast<std::int64_t>(body.size() + length) > limit) {
                tooLarge = true;
                return false;
            }
            body.append(data, length);
            return true;
        });
        // Stopping the reader makes complete false as well, so this case must be tested before the
        // timeout below; otherwise an oversized body would be answered with 408.
        if (tooLarge) {
            return answerUnread(
                request, refusal(request.path, 413, "payload_too_large",
                                 "The request body is larger than " + std::to_string(limit) + " bytes"));
        }
        if (!complete) {
            return answerUnread(request, refusal(request.path, 408, "request_timeout",
                                                 "The request body did not arrive in time"));
        }
    }
    // handle() has checked only the head; this covers the body for all handlers called from here.
    // The body has been read by now, so the answer needs no answerUnread().
    if (jsonTextHasNul(body)) {
        return refusal(request.path, 400, "invalid_request", "The request holds a NUL character");
    }
    httplib::Request withBody = request;
    withBody.body = std::move(body);
    return handler(withBody);
}

// The order of the checks matters. Control and open paths come first, then object, tile and
// geocoding paths, which do not go through checkApiKey(), then the key, and last the caller.
// Refusals made before the body is read go through answerUnread(), so that the connection is not
// reused with body bytes still in it.
HttpReply DevBackendServer::route(const httplib::Request &request, const httplib::ContentReader *content)
{
    const std::string &path = request.path;
    const std::string &method = request.method;

    if (startsWith(path, kControlPrefix)) {
        // With the control endpoint switched off, the answer is the same 404 as for an unknown
        // path.
        if (!m_settings.controlEnabled) {
            return answerUnread(request, notFound());
        }
        if (path == "/__control/tiles") {
            // The comma expression resets the tile service first and then yields the empty reply;
            // this happens for every method other than GET.
            return answerUnread(request,
                                method == "GET" ? m_tiles.stats() : (m_tiles.reset(), emptyReply(204)));
        }
        if (path == "/__control/mail") {
            return withJsonBody(
                request, content, m_settings.maxJsonBytes,
                [this, &method](const httplib::Request &withBody) { return mailControl(method, withBody); });
        }
        if (path == "/__control/vat-registry") {
            return withJsonBody(
                request, content, m_settings.maxJsonBytes,
                [this](const httplib::Request &withBody) { return m_signup.vatRegistryControl(withBody); });
        }
        if (path == "/__control/holidays") {
            return withJsonBody(request, content, m_settings.maxJsonBytes,
                                [this, &method](const httplib::Request &withBody) {
                                    return m_holidays.control(method, withBody);
                                });
        }
        if (path == "/__control/geocoding") {
            return withJsonBody(request, content, m_settings.maxJsonBytes,
                                [this, &method](const httplib::Request &withBody) {
                                    return geocodingControl(method, withBody);
                                });
        }
        // Whatever control path is left goes to the control panel, which answers 404 to those it
        // does not know.
        return withJsonBody(request, content, m_settings.maxJsonBytes,
                            [this](const httplib::Request &withBody) { return m_control.handle(withBody); });
    }
    if (path == "/health" && method == "GET") {
        // The query makes this a check of the database too: if it cannot be reached, exec() throws
        // and handle() answers with an error instead of "ok".
        m_database.connection().exec("SELECT 1");
        return jsonReply(200, QJsonObject{{"status", "ok"}});
    }
    // The network time sources are open, like the public services they
    // stand in for: no key, no account.
    if (path == "/cdn-cgi/trace" && method == "GET") {
        return answerUnread(request, network_time::trace(m_clock));
    }
    if (path == "/api/time/current/zone" && method == "GET") {
        return answerUnread(request, network_time::currentZone(m_clock, queryParams(request.target)));
    }
    // So are the public holiday services.
    if (HolidayServices::isHolidayPath(path)) {
        return answerUnread(request, m_holidays.handle(request));
    }
    // The legal documents' pages are public, like the site they stand in for.
    if (SignupService::isLegalPagePath(path) && method == "GET") {
        return answerUnread(request, m_signup.legalPage(path));
    }
    if (startsWith(path, kObjectPrefix)) {
        // What follows the prefix names the object: "/storage/v1/object/a/b.pdf" gives "a/b.pdf".
        const std::string objectPath = path.substr(kObjectPrefix.size());
        // An upload receives the content reader itself instead of going through withJsonBody(),
        // which would collect the whole file in memory.
        if (method == "PUT" && content != nullptr) {
            return m_files.upload(request, objectPath, *content);
        }
        return method == "GET" || method == "HEAD" ? m_files.download(request, objectPath)
                                                   : answerUnread(request, notFound());
    }

    // Map tiles carry their access token in the query, not the API key.
    if (TileService::isTilePath(path)) {
        return answerUnread(request, m_tiles.handle(request));
    }
    if (GeocodingService::isGeocodingPath(path)) {
        return answerUnread(request, m_geocoding.handle(request));
    }

    const bool rest = startsWith(path, kRestPrefix);
    const bool auth = startsWith(path, "/auth/v1/");
    const bool functions = startsWith(path, "/functions/v1/");
    // No PUT outside the object store.
    if ((!rest && !auth && !functions) || method == "PUT") {
        return answerUnread(request, notFound());
    }
    // The key is checked before any body is read, and before the caller is resolved.
    if (auto refused = checkApiKey(request)) {
        return answerUnread(request, *refused);
    }

    // Signing in and provisioning are open to signed-out callers, whose
    // bodies are small.
    if (auth) {
        // The path is matched only inside the handler, so an unknown path under /auth/v1/ has its
        // body read, within the small limit, before it gets its 404.
        return withJsonBody(request, content, m_settings.maxAnonymousJsonBytes,
                            [this, &path, &method](const httplib::Request &withBody) {
                                if (path == "/auth/v1/token" && method == "POST") {
                                    return m_auth.token(withBody);
                                }
                                if (path == "/auth/v1/logout" && method == "POST") {
                                    return m_auth.logout(withBody);
                                }
                                if (path == "/auth/v1/user" && method == "GET") {
                                    return m_auth.user(withBody);
                                }
                                return notFound();
                            });
    }
    if (path == "/functions/v1/provision-user" && method == "POST") {
        return withJsonBody(
            request, content, m_settings.maxAnonymousJsonBytes,
            [this](const httplib::Request &withBody) { return m_auth.provisionUser(withBody); });
    }
    // Sign-up and catalogue serve visitors without an account: small bodies.
    if (path == std::string("/functions/v1/") + SignupService::kSignupFunction && method == "POST") {
        return withJsonBody(request, content, m_settings.maxAnonymousJsonBytes,
                            [this](const httplib::Request &withBody) { return m_signup.signup(withBody); });
    }
    if (path == std::string("/functions/v1/") + SignupService::kCatalogFunction && method == "POST") {
        return withJsonBody(request, content, m_settings.maxAnonymousJsonBytes,
                            [this](const httplib::Request &withBody) { return m_signup.catalog(withBody); });
    }
    // Provisioning, sign-up and catalogue have returned by now, so one function remains.
    // Everything else is turned away here, before the effort of resolving the caller.
    if (functions && !(path == "/functions/v1/vantoro-files" && method == "POST")) {
        return answerUnread(request, notFound());
    }

    // Who calls decides how large a body may be, before any of it is read.
    const CallerResolution caller = m_auth.resolveCaller(request);
    if (functions) {
        // signedIn() has to be tested first, since the second half reads through caller.caller.
        if (!caller.signedIn() || !caller.caller->mayAct) {
            return answerUnread(request, functionErrorReply(401, "unauthorized"));
        }
        return withJsonBody(
            request, content, m_settings.maxJsonBytes,
            [this, &caller](const httplib::Request &withBody) { return m_files.function(withBody, caller); });
    }
    // An invalid caller is refused outright, not treated as signed out. A caller that is neither
    // signed in nor invalid goes on, with the smaller body limit below, and m_rest is told who is
    // calling.
    if (caller.state == CallerResolution::State::Invalid) {
        return answerUnread(request, restErrorReply(401, "PGRST301", caller.reason));
    }
    const std::int64_t limit = caller.signedIn() ? m_settings.maxJsonBytes : m_settings.maxAnonymousJsonBytes;
    return withJsonBody(request, content, limit, [&](const httplib::Request &withBody) {
        // Procedures are tested before tables because their prefix also starts with the table
        // prefix: "/rest/v1/rpc/foo" would otherwise be taken for a table named "rpc/foo".
        if (startsWith(path, kRpcPrefix)) {
            if (method != "POST") {
                return restErrorReply(405, "PGRST117", "Unsupported HTTP method: " + method);
            }
            return m_rest.procedure(withBody, path.substr(kRpcPrefix.size()), caller);
        }
        const std::string table = path.substr(kRestPrefix.size());
        HttpReply reply = m_rest.table(withBody, table, caller);
        // The clean-up follows every DELETE on this table that returns a reply, whatever its
        // status. It comes after m_rest.table() so that it sees the result of the deletion.
        if (table == "company_licenses" && method == "DELETE") {
            // A removed company's files go once its removal committed.
            m_files.removeFoldersOfRemovedCompanies();
        }
        return reply;
    });
}

// Copies the reply into the library's response in one of three ways: a file is streamed, a body
// with a content type is set whole, and a reply with neither sends just its status and headers.
void DevBackendServer::send(const HttpReply &reply, httplib::Response &response)
{
    response.status = reply.status;
    for (const auto &[name, value] : reply.headers) {
        response.set_header(name, value);
    }
    if (!reply.filePath.empty()) {
        // The provider runs after send() has returned, so the open file must live on with it. A
        // shared pointer is needed because a std::function has to be copyable and a stream is not.
        auto file = std::make_shared<std::ifstream>(reply.filePath, std::ios::binary);
        response.set_content_provider(static_cast<size_t>(reply.fileSize), reply.contentType,
                                      [file](size_t offset, size_t length, httplib::DataSink &sink) {
                                          char buffer[64 * 1024];
                                          // The library calls again with a new offset until the
                                          // announced size is reached, and each call sends at most
                                          // 64 KiB: a file of 150 KiB goes out as 64, 64 and 22.
                                          file->seekg(static_cast<std::streamoff>(offset));
                                          const std::streamsize wanted =
                                              static_cast<std::streamsize>(std::min(length, sizeof buffer));
                                          file->read(buffer, wanted);
                                          const std::streamsize got = file->gcount();
                                          // If nothing could be read, for instance because the
                                          // file is shorter than fileSize, false ends the transfer
                                          // instead of having the library ask for the same offset
                                          // forever.
                                          return got > 0 && sink.write(buffer, static_cast<size_t>(got));
                                      });
    } else if (!reply.contentType.empty()) {
        response.set_content(reply.body, reply.contentType.c_str());
    }
}

HttpReply DevBackendServer::answerUnread(const httplib::Request &request, HttpReply reply) const
{
    // A body the connection gate holds whole is skipped; any other ends the
    // connection after the answer (the server reads no unwanted body), which
    // the answer announces.
    const std::optional<long long> length = ascii::parseDigits(request.get_header_value("Content-Length"));
    // If maxAnonymousJsonBytes were 65536, a refused request announcing 1000 bytes would keep its
    // connection, while one announcing 5000000 would get the closing header. A chunked request
    // without a length gets it too, as its size is unknown.
    if (hasBody(request) && (!length || *length > m_settings.maxAnonymousJsonBytes)) {
        reply.headers.emplace_back("Connection", "close");
    }
    return reply;
}

// The control panel calls this for its reset request. The tables are emptied first, then the
// reference rows return, and then the services drop the state they hold besides the tables.
void DevBackendServer::resetData()
{
    std::string tables;
    for (const std::string &name : m_catalog.tableNames()) {
        // Each name brings its own trailing comma, which joins it to the fixed list below; that
        // list is never empty, so the statement is also valid without any catalogue tables.
        tables += "public." + quoteIdentifier(name) + ", ";
    }
    // All tables go in one statement because PostgreSQL refuses to truncate a table that another
    // one references unless both are named together. Restarting the identities makes generated
    // numbers begin anew after each reset.
    m_database.connection().exec("TRUNCATE " + tables +
                                 "auth.refresh_tokens, auth.sessions, auth.users, storage.pending_uploads, "
                                 "storage.objects, storage.removed_companies, signup.pending, "
                                 "signup.registrations RESTART IDENTITY");
    seedReferenceRows();
    m_files.reset();
    m_mail.clear();
    m_signup.reset();
    m_auth.resetState();
    m_tiles.reset();
    m_geocoding.reset();
    m_holidays.reset();
}

void DevBackendServer::seedReferenceRows()
{
    // Runs at the start and again after each reset, which has just emptied the tables. The address
    // is passed as a parameter, not pasted into the statement.
    m_database.connection().exec("SELECT auth.seed_reference_rows($1)", {baseUrl()});
}

HttpReply DevBackendServer::mailControl(const std::string &method, const httplib::Request &request)
{
    if (method == "GET") {
        return jsonReply(200, QJsonObject{{"messages", m_mail.messages()},
                                          {"folder", QString::fromStdString(m_mail.folder().string())}});
    }
    if (method == "DELETE") {
        m_mail.clear();
        return emptyReply(204);
    }
    const auto body = parseJsonObject(request.body);
    // The type is checked because toBool() turns anything that is not a boolean into false:
    // without this, {"fail": "yes"} would switch failing off. Methods other than GET, DELETE and
    // POST also get this 400.
    if (method != "POST" || !body || !body->value("fail").isBool()) {
        return functionErrorReply(400, "expected {fail: true|false}");
    }
    m_mail.setFailing(body->value("fail").toBool());
    return emptyReply(204);
}

HttpReply DevBackendServer::geocodingControl(const std::string &method, const httplib::Request &request)
{
    if (method == "GET") {
        return m_geocoding.stats();
    }
    if (method == "DELETE") {
        m_geocoding.reset();
        return emptyReply(204);
    }
    if (method != "POST") {
        return jsonReply(405, QJsonObject{{"message", "Method Not Allowed"}});
    }
    // The new answer is parsed completely before it is set, so a body that cannot be used leaves
    // the current one in place.
    const std::optional<GeocodingService::Answer> answer = GeocodingService::answerFromControl(request.body);
    if (!answer) {
        return jsonReply(400, QJsonObject{{"message", "expected {status?, delayMs?, answer?}"}});
    }
    m_geocoding.setAnswer(*answer);
    return emptyReply(204);
}

} // namespace devbackend
