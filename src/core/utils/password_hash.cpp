// PBKDF2 through OpenSSL, the stored-text format and its strict parsing.
#include "core/utils/password_hash.h"

#include <QStringList>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <optional>
#include <stdexcept>

namespace {

// Turns a password into a self-describing text and checks a password against such a text. hash()
// draws a salt, derives a key and joins scheme, count, salt and key with "$". verify() splits that
// text, parses its parts strictly and derives again with the stored count and salt, so a text made
// with another iteration count can still match. The async forms run these two on the global thread
// pool.
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;
const QString kScheme = QStringLiteral("pbkdf2");

// Strict base64: an alphabet or padding error is a malformed text, not a
// shorter value.
std::optional<QByteArray> decodeBase64(const QString &text)
{
    auto result = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!result) {
        return std::nullopt;
    }
    return result.decoded;
}

// A whole positive decimal number up to the cap; anything else is malformed.
std::optional<int> parseIterations(const QString &text)
{
    // The cap of 10,000,000 has eight digits, so a longer text is refused before toLongLong could
    // overflow. "99999999" passes here and is refused by the cap below.
    if (text.isEmpty() || text.size() > 8) {
        return std::nullopt;
    }
    // Checked by hand because toLongLong would also accept a sign or surrounding spaces, such as
    // "+5".
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return std::nullopt;
        }
    }
    const qint64 count = text.toLongLong();
    if (count <= 0 || count > PasswordHash::maxIterations) {
        return std::nullopt;
    }
    return static_cast<int>(count);
}

} // namespace

QByteArray PasswordHash::derive(const QByteArray &password, const QByteArray &salt, int iterations)
{
    QByteArray key(kKeyBytes, Qt::Uninitialized);
    const int ok = PKCS5_PBKDF2_HMAC(password.constData(), static_cast<int>(password.size()),
                                     reinterpret_cast<const unsigned char *>(salt.constData()),
                                     static_cast<int>(salt.size()), iterations, EVP_sha256(), kKeyBytes,
                                     reinterpret_cast<unsigned char *>(key.data()));
    // On failure the uninitialised buffer is dropped; hash() recognises the empty array and
    // throws, verify() sees the wrong size and reports no match.
    return ok == 1 ? key : QByteArray();
}

QByteArray PasswordHash::randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), count) != 1) {
        // A predictable salt would weaken every hash made with it.
        throw std::runtime_error("secure random generator unavailable");
    }
    return bytes;
}

QString PasswordHash::hash(const QString &password)
{
    const QByteArray salt = randomBytes(kSaltBytes);
    const QByteArray key = derive(password.toUtf8(), salt, iterations);
    if (key.isEmpty()) {
        throw std::runtime_error("password derivation failed");
    }
    // "$" is not in the base64 alphabet, so verify() can split the text into exactly four parts.
    // The 16-byte salt takes 24 characters and the 32-byte key 44.
    return kScheme + QLatin1Char('$') + QString::number(iterations) + QLatin1Char('$') +
           QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(key.toBase64());
}

bool PasswordHash::verify(const QString &password, const QString &stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kScheme) {
        return false;
    }
    const auto count = parseIterations(parts[1]);
    const auto salt = decodeBase64(parts[2]);
    const auto expected = decodeBase64(parts[3]);
    // CRYPTO_memcmp below reads kKeyBytes from both buffers, so the stored key must have exactly
    // that length before it gets there.
    if (!count || !salt || !expected || expected->size() != kKeyBytes) {
        return false;
    }
    const QByteArray actual = derive(password.toUtf8(), *salt, *count);
    if (actual.size() != kKeyBytes) {
        return false;
    }
    return CRYPTO_memcmp(actual.constData(), expected->constData(), kKeyBytes) == 0;
}

bool PasswordHash::looksHashed(const QString &text)
{
    return text.startsWith(QStringLiteral("pbkdf2$"));
}

QCoro::Task<QString> PasswordHash::hashAsync(QString password)
{
    // The future is a named variable: GCC 12 mishandles capturing lambdas that
    // are temporaries of a co_await expression.
    const QFuture<QString> result =
        QtConcurrent::run(QThreadPool::globalInstance(), [password] { return hash(password); });
    co_return co_await result;
}

QCoro::Task<bool> PasswordHash::verifyAsync(QString password, QString stored)
{
    // The lambda holds its own copies of both texts, so the worker does not read the coroutine's
    // parameters.
    const QFuture<bool> result = QtConcurrent::run(QThreadPool::globalInstance(),
                                                   [password, stored] { return verify(password, stored); });
    co_return co_await result;
}
