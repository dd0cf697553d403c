// OpenSSL-backed helpers; base64url through QByteArray.
#include "crypto.h"

#include <QByteArray>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <stdexcept>

namespace devbackend::crypto {

std::string hmacSha256(std::string_view key, std::string_view data)
{
    // The buffer fits OpenSSL's largest digest, and length reports how much of it was filled, so
    // only those 32 bytes are copied. A failure throws, so that an empty string is never taken for
    // a result.
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
             reinterpret_cast<const unsigned char *>(data.data()), data.size(), out, &length) == nullptr) {
        throw std::runtime_error("HMAC failed");
    }
    return std::string(reinterpret_cast<const char *>(out), length);
}

std::string sha256(std::string_view data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), out, &length, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 failed");
    }
    return std::string(reinterpret_cast<const char *>(out), length);
}

std::string randomBytes(std::size_t count)
{
    std::string out(count, '\0');
    // RAND_bytes fills the string in place, which is why it has its full size beforehand. Any
    // result but 1 throws, so the zero bytes it started with never go out as random ones.
    if (RAND_bytes(reinterpret_cast<unsigned char *>(out.data()), static_cast<int>(count)) != 1) {
        throw std::runtime_error("no secure random bytes");
    }
    return out;
}

std::string toHex(std::string_view raw)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(raw.size() * 2);
    // The unsigned type keeps bytes from 0x80 up positive; a signed one could index before the
    // table. 0xAB gives 10 and 11, hence "ab".
    for (unsigned char c : raw) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 0x0f]);
    }
    return out;
}

std::string base64UrlEncode(std::string_view raw)
{
    const QByteArray bytes = QByteArray(raw.data(), static_cast<qsizetype>(raw.size()))
                                 .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return bytes.toStdString();
}

std::optional<std::string> base64UrlDecode(std::string_view text)
{
    // Without the abort flag Qt would skip illegal characters and decode the rest; with it, one
    // stray character gives nullopt. Empty text decodes to an empty string.
    const auto result = QByteArray::fromBase64Encoding(
        QByteArray(text.data(), static_cast<qsizetype>(text.size())),
        QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!result) {
        return std::nullopt;
    }
    return result.decoded.toStdString();
}

bool constantTimeEquals(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    unsigned char diff = 0;
    // Differences are collected with OR and the loop runs to the end, so the time taken does not
    // tell where the first mismatch lies. Only a difference in length returns early.
    for (std::size_t i = 0; i < a.size(); ++i) {
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return diff == 0;
}

} // namespace devbackend::crypto
