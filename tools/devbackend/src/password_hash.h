// Password hashes in the program's stored form
// "pbkdf2$<iterations>$<base64 salt>$<base64 key>" (PBKDF2-HMAC-SHA-256,
// 32-byte key), verified in constant time.
#pragma once

#include <string>

namespace devbackend::password_hash {

// Stored texts with more iterations than this are refused rather than
// computed: a synced row could otherwise stall the server.
constexpr long long kMaxIterations = 5'000'000;

bool looksHashed(const std::string &text);
bool verify(const std::string &password, const std::string &stored);
std::string hash(const std::string &password, int iterations = 100'000);

} // namespace devbackend::password_hash
