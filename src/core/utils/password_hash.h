// Salted PBKDF2-HMAC-SHA-256 password hashes in the one text form the program
// stores everywhere: "pbkdf2$<iterations>$<base64 salt>$<base64 key>".
// Plain-text passwords from older data are told apart by looksHashed().
//
// hash() and verify() cost 100,000 HMAC rounds; on the UI thread use
// hashAsync() / verifyAsync(), which run the same functions on a worker thread
// and resume the caller on its own thread with the same result.
#pragma once

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

class PasswordHash {
public:
    // Iterations of every hash made here.
    static constexpr int iterations = 100000;
    // Stored texts asking for more iterations than this are refused: they
    // would hold the verifier for minutes and are never produced here.
    static constexpr qint64 maxIterations = 10'000'000;

    // A new stored text for `password` with a fresh 16-byte random salt.
    static QString hash(const QString &password);
    // Whether `password` matches `stored`. Never throws: any malformed stored
    // text is simply no match. The keys are compared in constant time.
    static bool verify(const QString &password, const QString &stored);
    // Whether `text` is a stored hash rather than a plain-text password
    // (case-sensitive test of the "pbkdf2$" prefix).
    static bool looksHashed(const QString &text);

    static QCoro::Task<QString> hashAsync(QString password);
    static QCoro::Task<bool> verifyAsync(QString password, QString stored);

private:
    // PBKDF2-HMAC-SHA-256 over the UTF-8 of the password, one 32-byte block;
    // empty when the derivation fails.
    static QByteArray derive(const QByteArray &password, const QByteArray &salt, int iterations);
    static QByteArray randomBytes(int count);
};
