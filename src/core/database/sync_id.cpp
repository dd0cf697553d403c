// Row id generation: time-ordered ids from the process clock and a secure
// random source, and the hash of company singleton ids.
#include "core/database/sync_id.h"

#include "platform/clock.h"

#include <QMutex>
#include <QRandomGenerator>

#include <openssl/rand.h>

namespace {

// Before the first id: 0, so that a clock before 2025 yields 1, 2, 3, ...
// (positive, never in the negative range of singleton ids).
qint64 g_lastId = 0;
SyncId::RandomSource g_randomSource;
// The UI thread draws ids for its inserts, and the database worker for the
// seed rows of a new file; the lock keeps the two strictly increasing.
QMutex g_mutex;

constexpr quint32 kRandomMask = (1U << SyncId::kRandomBits) - 1;

quint32 secureRandom()
{
    unsigned char bytes[4];
    quint32 value = 0;
    if (RAND_bytes(bytes, sizeof bytes) == 1) {
        value = quint32(bytes[0]) | quint32(bytes[1]) << 8 | quint32(bytes[2]) << 16 | quint32(bytes[3]) << 24;
    } else {
        // OpenSSL's generator failed to seed; the system generator is also a
        // secure source, so an id is still drawn rather than failing.
        value = QRandomGenerator::system()->generate();
    }
    return value & kRandomMask;
}

} // namespace

qint64 SyncId::next()
{
    // Milliseconds are already the microseconds rounded toward negative
    // infinity; the division rounds toward zero.
    const qint64 seconds = Clock::instance().nowMs() / 1000;
    QMutexLocker lock(&g_mutex);
    const quint32 random = (g_randomSource ? g_randomSource() : secureRandom()) & kRandomMask;
    const qint64 candidate = (seconds - kEpochSeconds) * (qint64(1) << kRandomBits) + qint64(random);
    g_lastId = candidate > g_lastId ? candidate : g_lastId + 1;
    return g_lastId;
}

qint64 SyncId::forCompanySingleton(const QString &kind, const QString &key)
{
    const QString text = kind + QLatin1Char('|') + key;
    qint64 h = 0;
    for (const QChar unit : text) {
        // h < 2^48, so h * 31 + unit stays far below 2^63.
        h = (h * 31 + unit.unicode()) % kSingletonModulus;
    }
    return -(h + 1);
}

void SyncId::setRandomSourceForTesting(RandomSource source)
{
    QMutexLocker lock(&g_mutex);
    g_randomSource = std::move(source);
}

void SyncId::resetForTesting()
{
    QMutexLocker lock(&g_mutex);
    g_lastId = 0;
}
