// gzip (RFC 1952) of bytes and its bounded inverse, in memory and from file to
// file. Compressed input comes from the backend and from files users pick, so
// every decompression has a ceiling on what it produces: a payload that would
// inflate past it is refused like a damaged one, and nothing of it is kept.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

// A damaged, truncated or oversized gzip payload.
class GzipError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Ceiling of what an in-memory decompression produces unless the caller
// chooses another.
inline constexpr qint64 kDefaultMaxInflatedBytes = 64LL * 1024 * 1024;

// One gzip member of the bytes.
QByteArray compressBytesToGzip(const QByteArray &bytes);

// The bytes of every member of a gzip stream, in order. Throws GzipError on
// input that is empty, not gzip, damaged or cut short, or that would inflate
// to more than maxBytes.
QByteArray decompressGzipBytes(const QByteArray &bytes, qint64 maxBytes = kDefaultMaxInflatedBytes);

// Decompresses source into target. The target is replaced only once the
// whole stream inflated within maxBytes; otherwise it is left as it was.
// Throws GzipError for the payload, std::runtime_error for the files.
void decompressGzipFile(const QString &source, const QString &target, qint64 maxBytes);

// Incremental gunzip: compressed bytes go in piece by piece, inflated bytes
// come out through a sink as they are produced.
class GzipInflater {
public:
    using Sink = std::function<void(const char *data, qsizetype size)>;

    GzipInflater(qint64 maxBytes, Sink sink);
    ~GzipInflater();
    GzipInflater(const GzipInflater &) = delete;
    GzipInflater &operator=(const GzipInflater &) = delete;

    // Throws GzipError on damaged input or once the output passes maxBytes.
    void feed(const char *data, qsizetype size);
    // Throws GzipError unless the input ended with a complete member.
    void finish();

private:
    struct State;
    std::unique_ptr<State> m_state;
};
