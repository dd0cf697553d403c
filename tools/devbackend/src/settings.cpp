// Command line and environment parsing of the stand-in's settings.
#include "settings.h"

#include "ascii.h"

#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace devbackend {

namespace {

// Builds a Settings value from environment variables and command-line flags, starting from the
// defaults in the struct. fromCommandLine() reads the environment first, then walks the flags, and
// finally checks the required ones and derives the mail directory. Numbers pass through
// parseNumber(), which enforces a range for each flag. Bad input throws std::invalid_argument with
// this usage text in the message, so a caller can print it as it is.
const char *const kUsage =
    "usage: vantoro-devbackend --db <conninfo> --data-dir <dir> [--mail-dir <dir>] [--port <n>]\n"
    "       [--ready-file <path>]\n"
    "       [--enable-control] [--max-rows <n>] [--access-token-ttl <s>] [--signed-url-ttl <s>]\n"
    "       [--provision-max-failures <n>] [--provision-window <s>] [--address-max-failures <n>]\n"
    "       [--max-upload-bytes <n>] [--max-json-bytes <n>] [--header-timeout <s>] [--read-timeout <s>]\n"
    "       [--body-timeout <s>]\n"
    "environment: VANTORO_BACKEND_PUBLISHABLE_KEY, VANTORO_OPERATOR_EMAIL,\n"
    "             VANTORO_DEVBACKEND_OPERATOR_PASSWORD, VANTORO_DEVBACKEND_SIGNING_KEY,\n"
    "             VANTORO_MAPBOX_ACCESS_TOKEN";

// An unset variable and an empty one are treated alike: the target keeps the value it already had.
void readEnv(std::string &target, const char *name)
{
    const char *value = std::getenv(name);
    if (value != nullptr && *value != '\0') {
        target = value;
    }
}

// Decimal digits only, within [minimum, maximum]; anything else is refused
// rather than narrowed.
long long parseNumber(const std::string &text, long long minimum,
                      long long maximum = std::numeric_limits<long long>::max())
{
    const std::optional<long long> value = ascii::parseDigits(text);
    if (!value || *value < minimum || *value > maximum) {
        throw std::invalid_argument(std::string("bad number '") + text + "'\n" + kUsage);
    }
    return *value;
}

int parseInt(const std::string &text, int minimum, int maximum = std::numeric_limits<int>::max())
{
    // The cast cannot lose digits, because both bounds are ints and parseNumber() has already
    // refused everything outside them.
    return static_cast<int>(parseNumber(text, minimum, maximum));
}

} // namespace

Settings Settings::fromCommandLine(int argc, char **argv)
{
    Settings settings;
    readEnv(settings.publishableKey, "VANTORO_BACKEND_PUBLISHABLE_KEY");
    readEnv(settings.operatorEmail, "VANTORO_OPERATOR_EMAIL");
    readEnv(settings.operatorPassword, "VANTORO_DEVBACKEND_OPERATOR_PASSWORD");
    readEnv(settings.signingKey, "VANTORO_DEVBACKEND_SIGNING_KEY");
    readEnv(settings.mapTileToken, "VANTORO_MAPBOX_ACCESS_TOKEN");

    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        // The one flag without a value is handled before the check for a following argument, so it
        // may stand last on the command line.
        if (flag == "--enable-control") {
            settings.controlEnabled = true;
            continue;
        }
        if (i + 1 >= argc) {
            throw std::invalid_argument("missing value for " + flag + "\n" + kUsage);
        }
        // Takes the next argument whatever it looks like and steps over it. In "--port --db", the
        // text "--db" becomes the port value and is refused as a bad number. When a flag is
        // repeated, the last one wins.
        const std::string value = argv[++i];
        if (flag == "--port") {
            settings.port = parseInt(value, 0, 65535);
        } else if (flag == "--ready-file") {
            settings.readyFile = value;
        } else if (flag == "--data-dir") {
            settings.dataDir = value;
        } else if (flag == "--mail-dir") {
            settings.mailDir = value;
        } else if (flag == "--db") {
            settings.databaseConnInfo = value;
        } else if (flag == "--max-rows") {
            settings.maxRows = parseInt(value, 1);
        } else if (flag == "--access-token-ttl") {
            settings.accessTokenTtlSeconds = parseInt(value, 1);
        } else if (flag == "--signed-url-ttl") {
            settings.signedUrlTtlSeconds = parseInt(value, 1);
        } else if (flag == "--provision-max-failures") {
            settings.provisionMaxFailures = parseInt(value, 1);
        } else if (flag == "--provision-window") {
            settings.provisionWindowSeconds = parseInt(value, 1);
        } else if (flag == "--address-max-failures") {
            settings.addressMaxFailures = parseInt(value, 1);
        } else if (flag == "--max-upload-bytes") {
            settings.maxUploadBytes = parseNumber(value, 1);
        } else if (flag == "--max-json-bytes") {
            // The lower bound is the limit for anonymous JSON bodies, so the general limit can
            // never be set below it. No flag changes that bound, so the order of flags does not
            // matter here.
            settings.maxJsonBytes = parseNumber(value, settings.maxAnonymousJsonBytes);
        } else if (flag == "--header-timeout") {
            settings.headerTimeoutSeconds = parseInt(value, 1, 3600);
        } else if (flag == "--read-timeout") {
            settings.readTimeoutSeconds = parseInt(value, 1, 3600);
        } else if (flag == "--body-timeout") {
            settings.bodyTimeoutSeconds = parseInt(value, 1, 3600);
        } else {
            throw std::invalid_argument("unknown option " + flag + "\n" + kUsage);
        }
    }
    // The database and the data directory have to be given as flags, since no environment variable
    // read above fills them.
    if (settings.databaseConnInfo.empty() || settings.dataDir.empty()) {
        throw std::invalid_argument(kUsage);
    }
    // Runs after the loop because it needs the final data directory, wherever --data-dir stood.
    // With "/srv/data" the result is "/srv/data/../mail", a sibling directory named mail.
    if (settings.mailDir.empty()) {
        settings.mailDir = settings.dataDir + "/../mail";
    }
    return settings;
}

} // namespace devbackend
