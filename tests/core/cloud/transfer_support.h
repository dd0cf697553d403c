// Helpers of the streamed-transfer tests: a large file made and checked in
// chunks (never whole in memory), and the heap a transfer holds at its peak.
#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QString>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <cstddef>
// AddressSanitizer's count of live allocated bytes (GCC ships no header
// that declares it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace transfer_support {

constexpr qint64 kBigFileSize = 20 * 1024 * 1024;
constexpr qint64 kChunk = 64 * 1024;

// The byte at each offset of the test content: cheap to make anywhere, so
// neither side of a transfer needs the whole of it.
inline void fillPattern(char *out, qint64 length, qint64 offset)
{
    for (qint64 i = 0; i < length; ++i) {
        const quint64 at = quint64(offset + i);
        out[i] = char((at * 2654435761u) >> 13);
    }
}

inline QByteArray patternHash(qint64 size)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray chunk(kChunk, Qt::Uninitialized);
    for (qint64 offset = 0; offset < size; offset += kChunk) {
        const qint64 length = std::min(kChunk, size - offset);
        fillPattern(chunk.data(), length, offset);
        hash.addData(QByteArrayView(chunk.constData(), length));
    }
    return hash.result();
}

inline bool writePatternFile(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    QByteArray chunk(kChunk, Qt::Uninitialized);
    for (qint64 offset = 0; offset < size; offset += kChunk) {
        const qint64 length = std::min(kChunk, size - offset);
        fillPattern(chunk.data(), length, offset);
        if (file.write(chunk.constData(), length) != length) {
            return false;
        }
    }
    return true;
}

inline QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

// Bytes allocated and not yet freed, as the allocator counts them. Unlike the
// resident size, this leaves out memory that is freed but kept: the
// allocator's caches and AddressSanitizer's quarantine and shadow.
inline qint64 heapInUseBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
#endif
}

// The highest heap use while it lives, sampled every millisecond on a thread
// of its own, compared with the use when it was made: what a transfer holds
// at once, whichever thread allocated it.
class HeapHighWater {
public:
    HeapHighWater() : m_baseline(heapInUseBytes()), m_peak(m_baseline)
    {
        m_sampler = std::thread([this] {
            while (!m_stop) {
                sample();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    ~HeapHighWater() { stop(); }
    HeapHighWater(const HeapHighWater &) = delete;
    HeapHighWater &operator=(const HeapHighWater &) = delete;

    // Stops sampling; the growth of the highest use above the start, in kB.
    qint64 growthKb()
    {
        stop();
        return (m_peak - m_baseline) / 1024;
    }

private:
    void sample()
    {
        const qint64 now = heapInUseBytes();
        qint64 peak = m_peak;
        while (now > peak && !m_peak.compare_exchange_weak(peak, now)) {
        }
    }
    void stop()
    {
        if (m_sampler.joinable()) {
            m_stop = true;
            m_sampler.join();
            sample();
        }
    }

    const qint64 m_baseline;
    std::atomic<qint64> m_peak;
    std::atomic<bool> m_stop = false;
    std::thread m_sampler;
};

// Growth of the heap above what a transfer may add: well under a third of
// the file, where holding it would add all of it.
constexpr qint64 kMaxGrowthKb = kBigFileSize / 1024 / 3;

} // namespace transfer_support
