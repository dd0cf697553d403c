// The stand-in's HTTP server: one entry point for every request that checks
// the publishable key, applies injected faults, routes to the REST, account,
// function and file handlers, answers, and logs. Listens on 127.0.0.1 only.
#pragma once

#include "auth_service.h"
#include "control_panel.h"
#include "database.h"
#include "file_store.h"
#include "rest_api.h"
#include "schema_catalog.h"
#include "server_clock.h"
#include "settings.h"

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
    std::optional<HttpReply> checkApiKey(const httplib::Request &request) const;
    void resetData();
    static void send(const HttpReply &reply, httplib::Response &response);

    Settings m_settings;
    ServerClock m_clock;
    Database m_database;
    SchemaCatalog m_catalog;
    AuthService m_auth;
    RestApi m_rest;
    FileStore m_files;
    ControlPanel m_control;
    httplib::Server m_server;
    int m_port = 0;
};

} // namespace devbackend
