// HS256 token signing and verification.
#include "token_signer.h"

#include "crypto.h"
#include "http_reply.h"

namespace devbackend {

namespace {

// Gives nullopt both when the part is not base64url and when the decoded bytes do not parse, so
// verify needs one check for either.
std::optional<QJsonObject> decodeObject(const std::string &part)
{
    const auto raw = crypto::base64UrlDecode(part);
    return raw ? parseJsonObject(*raw) : std::nullopt;
}

} // namespace

TokenSigner::TokenSigner(std::string key) : m_key(std::move(key)) {}

std::string TokenSigner::sign(const QJsonObject &claims) const
{
    const QJsonObject header{{"alg", "HS256"}, {"typ", "JWT"}};
    // The signature covers the encoded text, so verify can recompute it from the token's own
    // characters without serialising the JSON again.
    const std::string signingInput =
        crypto::base64UrlEncode(compactJson(header)) + "." + crypto::base64UrlEncode(compactJson(claims));
    return signingInput + "." + crypto::base64UrlEncode(crypto::hmacSha256(m_key, signingInput));
}

TokenSigner::Verified TokenSigner::verify(const std::string &token, std::int64_t nowSeconds) const
{
    const auto firstDot = token.find('.');
    const auto secondDot = firstDot == std::string::npos ? std::string::npos : token.find('.', firstDot + 1);
    // Exactly two dots are accepted: "a.b" and "a.b.c.d" both come back as Malformed, the default
    // of Verified.
    if (secondDot == std::string::npos || token.find('.', secondDot + 1) != std::string::npos) {
        return {};
    }
    const std::string signingInput = token.substr(0, secondDot);
    const auto signature = crypto::base64UrlDecode(token.substr(secondDot + 1));
    const auto header = decodeObject(token.substr(0, firstDot));
    if (!signature || !header || header->value("alg").toString() != "HS256") {
        return {};
    }
    // The claims are decoded only after this check, so a payload with a wrong signature is not
    // parsed.
    if (!crypto::constantTimeEquals(*signature, crypto::hmacSha256(m_key, signingInput))) {
        return {std::nullopt, Failure::BadSignature};
    }
    auto claims = decodeObject(token.substr(firstDot + 1, secondDot - firstDot - 1));
    if (!claims || !claims->value("exp").isDouble()) {
        return {};
    }
    // A token ends at the second it names: exp 1000 passes at 999 and is expired at 1000.
    if (claims->value("exp").toInteger() <= nowSeconds) {
        return {std::nullopt, Failure::Expired};
    }
    // Malformed only fills the field here; callers must test claims before reading failure.
    return {std::move(claims), Failure::Malformed};
}

} // namespace devbackend
