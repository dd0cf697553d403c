// Small cryptographic helpers over OpenSSL: HMAC-SHA-256, SHA-256, secure
// random bytes, base64url and hex codecs, constant-time comparison.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace devbackend::crypto {

std::string hmacSha256(std::string_view key, std::string_view data); // raw 32 bytes
std::string sha256(std::string_view data);                           // raw 32 bytes
std::string randomBytes(std::size_t count);
std::string toHex(std::string_view raw);
std::string base64UrlEncode(std::string_view raw); // no padding
std::optional<std::string> base64UrlDecode(std::string_view text);
bool constantTimeEquals(std::string_view a, std::string_view b);

} // namespace devbackend::crypto
