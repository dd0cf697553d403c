// SHA-256 over data that arrives in pieces (a download as it streams in),
// through OpenSSL.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

struct evp_md_ctx_st;

class Sha256Stream {
public:
    Sha256Stream();
    ~Sha256Stream();
    Sha256Stream(const Sha256Stream &) = delete;
    Sha256Stream &operator=(const Sha256Stream &) = delete;

    // Never throws (it runs inside a download's read handler); a failure is
    // reported by finishHex().
    void add(QByteArrayView data);
    // The digest of everything added, as lower-case hexadecimal; ends the
    // stream. Throws when hashing failed or the stream already ended.
    QString finishHex();

private:
    evp_md_ctx_st *m_context;
    bool m_finished = false;
    bool m_failed = false;
};
