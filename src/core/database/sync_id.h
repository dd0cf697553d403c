// Row ids that stay unique across devices without asking a server.
//  - next(): bits 21 and up hold the whole seconds since 2025-01-01T00:00:00Z,
//    bits 0..20 a secure random number; ids of one process strictly increase
//    (when the clock steps back or a second runs out of room, the last id + 1).
//  - forCompanySingleton(kind, key): a fixed negative id for rows that every
//    device must create under the same id (settings rows, holidays, custom
//    activities of an intervention).
// Called on the UI thread, and on the database worker while it seeds a new
// file; a lock keeps the ids of both strictly increasing.
#pragma once

#include <QString>

#include <functional>

class SyncId {
public:
    // Unix seconds of 2025-01-01T00:00:00Z.
    static constexpr qint64 kEpochSeconds = 1735689600;
    static constexpr int kRandomBits = 21;
    // 2^48 - 59, the modulus of the singleton hash.
    static constexpr qint64 kSingletonModulus = 281474976710597LL;

    static qint64 next();
    static qint64 forCompanySingleton(const QString &kind, const QString &key);

    // A source of uniformly random numbers in [0, 2^21). The default draws
    // from OpenSSL's secure generator.
    using RandomSource = std::function<quint32()>;
    // Tests: replace the random source ({} restores the secure one) and
    // forget the last id issued.
    static void setRandomSourceForTesting(RandomSource source);
    static void resetForTesting();
};
