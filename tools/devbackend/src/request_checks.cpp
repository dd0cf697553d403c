// NUL checks of requests.
#include "request_checks.h"

#include "http_reply.h"

namespace devbackend {

namespace {

// Searches a request for NUL characters in two separate steps: the head, both as sent and with its
// query parameters decoded, and the JSON text, as raw bytes and as an escape. Both stop at the
// first hit and change nothing.
bool hasNul(std::string_view text)
{
    return text.find('\0') != std::string_view::npos;
}

} // namespace

bool requestHeadHasNul(const httplib::Request &request)
{
    if (hasNul(request.path) || hasNul(request.target)) {
        return true;
    }
    for (const auto &[key, value] : queryParams(request.target)) {
        if (hasNul(key) || hasNul(value)) {
            return true;
        }
    }
    for (const auto &[name, value] : request.headers) {
        if (hasNul(name) || hasNul(value)) {
            return true;
        }
    }
    return false;
}

bool jsonTextHasNul(std::string_view json)
{
    bool inString = false;
    for (std::size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (c == '\0') {
            return true;
        }
        if (!inString) {
            inString = c == '"';
        } else if (c == '"') {
            inString = false;
        } else if (c == '\\') {
            // substr() shortens its result at the end of the text, so a trailing or cut-off escape
            // compares unequal instead of reading past it.
            if (json.substr(i + 1, 5) == "u0000") {
                return true;
            }
            ++i; // the escaped character; the hex digits of another \u escape are plain text
        }
    }
    return false;
}

} // namespace devbackend
