// Entry point of vantoro-devbackend, the local stand-in of the hosted backend.
#include "devbackend_server.h"
#include "server_log.h"
#include "settings.h"

#include <csignal>
#include <string>

int main(int argc, char **argv)
{
    // A client that goes away mid-answer must not end the server.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        devbackend::DevBackendServer server(devbackend::Settings::fromCommandLine(argc, argv));
        server.run();
    } catch (const std::exception &error) {
        devbackend::logLine(std::string("vantoro-devbackend: ") + error.what());
        return 1;
    }
    return 0;
}
