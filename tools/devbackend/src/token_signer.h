// Access tokens: compact JWS (header.payload.signature, base64url) signed
// with HMAC-SHA-256 under the stand-in's signing key, carrying an expiry.
#pragma once

#include <QJsonObject>
#include <cstdint>
#include <optional>
#include <string>

namespace devbackend {

class TokenSigner {
public:
    explicit TokenSigner(std::string key);

    std::string sign(const QJsonObject &claims) const;

    enum class Failure { Malformed, BadSignature, Expired };
    struct Verified {
        std::optional<QJsonObject> claims; // set when the token is genuine and current
        Failure failure = Failure::Malformed; // why not, when claims is empty
    };
    // Checks the algorithm, the signature and "exp" against nowSeconds.
    Verified verify(const std::string &token, std::int64_t nowSeconds) const;

private:
    std::string m_key;
};

} // namespace devbackend
