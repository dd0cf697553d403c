// PBKDF2 password hashes of the program's format.
#include "password_hash.h"

#include "crypto.h"

#include <QByteArray>
#include <QList>
#include <openssl/evp.h>

namespace devbackend::password_hash {

namespace {

// Makes and checks salted password hashes stored as the text "pbkdf2$iterations$salt$key", with
// salt and key in Base64. hash() draws a salt and derives a key from it; verify() takes the text
// apart, derives again with the stored salt and iterations, and compares the keys. Both go through
// this function, so changing its digest or its 32-byte length makes existing hashes fail.
QByteArray derive(const std::string &password, const QByteArray &salt, int iterations)
{
    QByteArray key(32, '\0');
    PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                      reinterpret_cast<const unsigned char *>(salt.constData()),
                      static_cast<int>(salt.size()), iterations, EVP_sha256(), static_cast<int>(key.size()),
                      reinterpret_cast<unsigned char *>(key.data()));
    return key;
}

} // namespace

bool looksHashed(const std::string &text)
{
    // Starting rfind at position 0 tests the prefix only; the rest of the text is left for
    // verify() to check.
    return text.rfind("pbkdf2$", 0) == 0;
}

bool verify(const std::string &password, const std::string &stored)
{
    const QList<QByteArray> parts = QByteArray::fromStdString(stored).split('$');
    // Base64 contains no '$', so a well-formed hash splits into exactly four parts.
    if (parts.size() != 4 || parts[0] != "pbkdf2") {
        return false;
    }
    bool ok = false;
    const long long iterations = parts[1].toLongLong(&ok);
    // The range is checked before the value is narrowed to int below.
    if (!ok || iterations <= 0 || iterations > kMaxIterations) {
        return false;
    }
    const auto salt = QByteArray::fromBase64Encoding(parts[2], QByteArray::AbortOnBase64DecodingErrors);
    const auto key = QByteArray::fromBase64Encoding(parts[3], QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !key || key.decoded.size() != 32) {
        return false;
    }
    const QByteArray derived = derive(password, salt.decoded, static_cast<int>(iterations));
    return crypto::constantTimeEquals(derived.toStdString(), key.decoded.toStdString());
}

std::string hash(const std::string &password, int iterations)
{
    const QByteArray salt = QByteArray::fromStdString(crypto::randomBytes(16));
    return "pbkdf2$" + std::to_string(iterations) + "$" + salt.toBase64().toStdString() + "$" +
           derive(password, salt, iterations).toBase64().toStdString();
}

} // namespace devbackend::password_hash
