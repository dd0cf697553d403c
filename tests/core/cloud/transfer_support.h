// Helpers of the streamed-transfer tests: a large file made and checked in
// chunks (never whole in memory), and this process's resident memory.
#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QString>
#include <algorithm>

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

// A line of /proc/self/status in kB: "VmRSS:" now, "VmHWM:" the peak since
// the last resetPeakMemory().
inline qint64 memoryKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
        }
    }
    return -1;
}

inline bool resetPeakMemory()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

// Growth of the peak above what a transfer may add: well under a third of
// the file, where holding it would add all of it.
constexpr qint64 kMaxGrowthKb = kBigFileSize / 1024 / 3;

} // namespace transfer_support
