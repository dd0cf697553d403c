// Checks a request passes before any handler reads it: no text of it may
// carry the NUL character. PostgreSQL's texts end at a NUL, so a value with
// one would mean two different things to the checks in the server (the
// sign-in rate limits, keyed on the whole text) and to the database.
#pragma once

#include <httplib.h>

#include <string_view>

namespace devbackend {

// Whether the path, the target, a query parameter (decoded) or a header name
// or value holds a NUL character.
bool requestHeadHasNul(const httplib::Request &request);

// Whether a JSON text holds a NUL character: raw anywhere, or as the escape
// \u0000 in a string or a key.
bool jsonTextHasNul(std::string_view json);

} // namespace devbackend
