// The stand-in's HTTP server: one entry point for every request that refuses
// texts with a NUL character, applies injected faults, checks the
// publishable key and the caller, reads a JSON body within the caller's size
// limit (before anything else reads it), routes to the REST, account,
// function (files, sign-up, catalogue) and file handlers, answers, and logs
// the method, path and status (never a body). Listens on 127.0.0.1 only.
#pragma once

#include "auth_service.h"
#include "control_panel.h"
#include "database.h"
#include "file_store.h"
#include "geocoding_service.h"
#include "holiday_services.h"
#include "http_server.h"
#include "mail_outbox.h"
#include "rest_api.h"
#include "schema_catalog.h"
#include "server_clock.h"
#include "settings.h"
#include "signup_service.h"
#include "tile_service.h"

#include <httplib.h>

namespace devbackend {

class DevBackendServer {
public:
    explicit DevBackendServer(Settings settings);

    // Connects to the database, binds, reports the port through the ready
    // file and serves until the process ends. Throws when it cannot start.
    void run();

private:
    void handle(const httplib::Request &request, httplib::Response &response,
                const httplib::ContentReader *content);
    HttpReply route(const httplib::Request &request, const httplib::ContentReader *content);
    // Routes a request whose JSON body is read (within limit) into a copy of
    // it; a body too large, cut short or holding a NUL is refused instead.
    HttpReply withJsonBody(const httplib::Request &request, const httplib::ContentReader *content,
                           std::int64_t limit,
                           const std::function<HttpReply(const httplib::Request &)> &handler);
    std::optional<HttpReply> checkApiKey(const httplib::Request &request) const;
    // An answer given without reading the request's body.
    HttpReply answerUnread(const httplib::Request &request, HttpReply reply) const;
    void resetData();
    // The legal documents, support contacts and issuer rows the stand-in
    // starts from (after start-up and every reset).
    void seedReferenceRows();
    HttpReply mailControl(const std::string &method, const httplib::Request &request);
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    HttpReply geocodingControl(const std::string &method, const httplib::Request &request);
    static void send(const HttpReply &reply, httplib::Response &response);

    Settings m_settings;
    ServerClock m_clock;
    Database m_database;
    SchemaCatalog m_catalog;
    AuthService m_auth;
    RestApi m_rest;
    FileStore m_files;
    ControlPanel m_control;
    MailOutbox m_mail;
    SignupService m_signup;
    TileService m_tiles;
    GeocodingService m_geocoding;
    HolidayServices m_holidays;
    HttpServer m_server;
    int m_port = 0;
};

} // namespace devbackend
