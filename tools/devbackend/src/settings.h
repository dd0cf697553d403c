// Settings of the stand-in server, from its command line and environment.
// Secrets (operator password, signing key) come only from the environment so
// that they do not show in process listings; each has a development default.
#pragma once

#include <cstdint>
#include <string>

namespace devbackend {

struct Settings {
    int port = 0;                 // 0: any free port, reported through readyFile
    std::string readyFile;        // receives the port once the server accepts requests
    std::string dataDir;          // object store root
    std::string mailDir;          // outgoing mail (default: "mail" beside the object store root)
    std::string databaseConnInfo; // libpq connection string (password via PGPASSFILE)
    bool controlEnabled = false;  // test-only control endpoint under /__control/

    int maxRows = 1000; // rows one select answers at most, as the hosted backend
    int accessTokenTtlSeconds = 3600;
    int signedUrlTtlSeconds = 300;
    int provisionMaxFailures = 5;     // failed sign-ins (provision-user, password grant) per e-mail ...
    int provisionWindowSeconds = 900; // ... within this window before 429
    int addressMaxFailures = 30;      // failed sign-ins from one client address within the window
    std::int64_t maxUploadBytes = 512LL * 1024 * 1024;
    std::int64_t maxJsonBytes = 16LL * 1024 * 1024; // JSON body of a signed-in caller
    std::int64_t maxAnonymousJsonBytes = 64 * 1024; // JSON body of a signed-out caller
    int headerTimeoutSeconds = 10; // from a connection's start (a later request's first byte) until the
                                   // request's head (and small body) is in
    int readTimeoutSeconds = 10;   // a streamed body sending nothing for this long ends the request
    int bodyTimeoutSeconds = 30;   // a streamed body must be in within this, plus a second per MiB
    int workerThreads = 16;

    std::string publishableKey = "dev-publishable-key";
    std::string operatorEmail = "operator@vantoro.local";
    std::string operatorPassword = "dev-operator-password";
    std::string signingKey = "dev-signing-key";
    // The access token the tile path accepts (the build's dummy by default).
    std::string mapTileToken =
        "pk.dmFudG9yby1kZXZiYWNrZW5kLW1hcC10aWxlLXRva2VuLWxvY2FsLXJ1bnMAAAAAAAA.ZHVtbXktbG9jYWwtdG9rZW";

    // Throws std::invalid_argument with a usage text on a bad command line.
    static Settings fromCommandLine(int argc, char **argv);
};

} // namespace devbackend
