// The incremental SHA-256 over OpenSSL's EVP interface.
#include "core/update/sha256_stream.h"

#include <openssl/evp.h>

#include <stdexcept>

Sha256Stream::Sha256Stream() : m_context(EVP_MD_CTX_new())
{
    if (!m_context || EVP_DigestInit_ex(m_context, EVP_sha256(), nullptr) != 1) {
        // The destructor does not run when a constructor throws, so the context is freed here;
        // freeing null does nothing.
        EVP_MD_CTX_free(m_context);
        throw std::runtime_error("SHA-256 unavailable");
    }
}

Sha256Stream::~Sha256Stream()
{
    EVP_MD_CTX_free(m_context);
}

void Sha256Stream::add(QByteArrayView data)
{
    // The failure flag is never reset, so a good chunk after a lost one cannot lead to a digest of
    // incomplete data.
    if (m_finished || EVP_DigestUpdate(m_context, data.data(), size_t(data.size())) != 1) {
        m_failed = true;
    }
}

QString Sha256Stream::finishHex()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (m_failed || m_finished || EVP_DigestFinal_ex(m_context, digest, &length) != 1) {
        throw std::runtime_error("SHA-256 final failed");
    }
    m_finished = true;
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), qsizetype(length)).toHex());
}
