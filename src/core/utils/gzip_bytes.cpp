// gzip through zlib, with a ceiling on every inflation.
#include "core/utils/gzip_bytes.h"

#include <QFile>
#include <QSaveFile>

#include <zlib.h>

#include <algorithm>

namespace {

// zlib counts in uInt; larger buffers go in slices of this size.
constexpr qsizetype kSlice = 1 << 20;
// Size of the work buffer for deflate and inflate output and for file reads; inflation can overrun
// its limit by at most one such chunk before it is noticed.
constexpr qsizetype kOutChunk = 64 * 1024;
// gzip header and deflate window bits.
constexpr int kGzipWindowBits = 16 + MAX_WBITS;

} // namespace

QByteArray compressBytesToGzip(const QByteArray &bytes)
{
    // Zeroed allocator fields make zlib use its default memory functions.
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        throw GzipError("gzip: cannot start compression");
    }
    QByteArray out;
    QByteArray chunk(kOutChunk, Qt::Uninitialized);
    qsizetype offset = 0;
    int status = Z_OK;
    do {
        const qsizetype slice = std::min(kSlice, bytes.size() - offset);
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData() + offset));
        stream.avail_in = static_cast<uInt>(slice);
        offset += slice;
        // Z_FINISH goes with the last slice only: 2.5 MiB is fed as 1 MiB, 1 MiB and 0.5 MiB, the
        // third finishing the member. Empty input finishes at once and still gives a valid member.
        const int flush = offset >= bytes.size() ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = reinterpret_cast<Bytef *>(chunk.data());
            stream.avail_out = static_cast<uInt>(chunk.size());
            status = deflate(&stream, flush);
            // A completely filled chunk may mean more output is pending, so deflate runs again
            // before next_in moves to the next slice.
            out.append(chunk.constData(), chunk.size() - static_cast<qsizetype>(stream.avail_out));
        } while (stream.avail_out == 0);
    } while (status != Z_STREAM_END && status != Z_STREAM_ERROR);
    // Runs ahead of the status check so that zlib's memory is released on failure too.
    deflateEnd(&stream);
    if (status != Z_STREAM_END) {
        throw GzipError("gzip: compression failed");
    }
    return out;
}

struct GzipInflater::State {
    // zlib's internal state points back to this struct, so it must not move after initialisation;
    // it lives on the heap behind m_state.
    z_stream stream{};
    qint64 maxBytes = 0;
    // Runs across all members and is not reset between them, so the limit covers the whole stream.
    qint64 produced = 0;
    Sink sink;
    // Between members: the last one ended and no byte of another arrived.
    bool atMemberEnd = false;
    bool sawInput = false;
    QByteArray chunk = QByteArray(kOutChunk, Qt::Uninitialized);

    ~State() { inflateEnd(&stream); }
};

GzipInflater::GzipInflater(qint64 maxBytes, Sink sink) : m_state(std::make_unique<State>())
{
    m_state->maxBytes = maxBytes;
    m_state->sink = std::move(sink);
    // If this throws, ~GzipInflater does not run, but the already built m_state is still destroyed
    // and calls inflateEnd.
    if (inflateInit2(&m_state->stream, kGzipWindowBits) != Z_OK) {
        throw GzipError("gzip: cannot start decompression");
    }
}

// Defined here because unique_ptr needs the complete State to delete it.
GzipInflater::~GzipInflater() = default;

void GzipInflater::feed(const char *data, qsizetype size)
{
    State &s = *m_state;
    const auto damaged = [&s] {
        return GzipError(std::string("gzip: damaged data (") + (s.stream.msg ? s.stream.msg : "no detail") +
                         ")");
    };
    while (size > 0) {
        const qsizetype slice = std::min(kSlice, size);
        s.stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
        s.stream.avail_in = static_cast<uInt>(slice);
        data += slice;
        size -= slice;
        while (s.stream.avail_in > 0) {
            // The reset waits for a further byte, so that after the last member atMemberEnd stays
            // true for finish(). Bytes after a member that do not start another one are reported
            // as damage.
            if (s.atMemberEnd) {
                // Another member follows the one that ended.
                inflateReset(&s.stream);
                s.atMemberEnd = false;
            }
            s.sawInput = true;
            int status = Z_OK;
            do {
                s.stream.next_out = reinterpret_cast<Bytef *>(s.chunk.data());
                s.stream.avail_out = static_cast<uInt>(s.chunk.size());
                status = inflate(&s.stream, Z_NO_FLUSH);
                // Z_BUF_ERROR only says that no progress was possible, for example when the
                // previous call filled the chunk exactly and nothing was left; the check after the
                // loop decides whether it is damage.
                if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
                    throw damaged();
                }
                const qsizetype got = s.chunk.size() - static_cast<qsizetype>(s.stream.avail_out);
                s.produced += got;
                // Tested before the sink is called, so the sink never receives more than maxBytes
                // in total.
                if (s.produced > s.maxBytes) {
                    throw GzipError("gzip: inflated size exceeds the limit of " + std::to_string(s.maxBytes) +
                                    " bytes");
                }
                if (got > 0) {
                    s.sink(s.chunk.constData(), got);
                }
            } while (status != Z_STREAM_END && s.stream.avail_out == 0);
            if (status == Z_STREAM_END) {
                s.atMemberEnd = true;
            } else if (s.stream.avail_in > 0) {
                // Room to write and input left, yet no progress.
                throw damaged();
            }
        }
    }
}

void GzipInflater::finish()
{
    // Zero-length feeds leave sawInput false, which separates an empty stream from one cut short.
    if (!m_state->sawInput) {
        throw GzipError("gzip: no data");
    }
    if (!m_state->atMemberEnd) {
        throw GzipError("gzip: data cut short");
    }
}

QByteArray decompressGzipBytes(const QByteArray &bytes, qint64 maxBytes)
{
    QByteArray out;
    // Output gathered before an error is lost with the local array when feed or finish throws.
    GzipInflater inflater(maxBytes, [&out](const char *data, qsizetype size) { out.append(data, size); });
    inflater.feed(bytes.constData(), bytes.size());
    inflater.finish();
    return out;
}

void decompressGzipFile(const QString &source, const QString &target, qint64 maxBytes)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(
            QStringLiteral("cannot read %1: %2").arg(source, in.errorString()).toStdString());
    }
    // QSaveFile writes to a temporary file and replaces the target only in commit().
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        throw std::runtime_error(
            QStringLiteral("cannot write %1: %2").arg(target, out.errorString()).toStdString());
    }
    // The sink returns nothing, so a short write is remembered here and tested after each feed;
    // once set, later chunks are not written.
    bool writeFailed = false;
    GzipInflater inflater(maxBytes, [&](const char *data, qsizetype size) {
        writeFailed = writeFailed || out.write(data, size) != size;
    });
    QByteArray buffer(kOutChunk, Qt::Uninitialized);
    try {
        while (!in.atEnd()) {
            const qint64 read = in.read(buffer.data(), buffer.size());
            if (read < 0) {
                throw std::runtime_error(
                    QStringLiteral("cannot read %1: %2").arg(source, in.errorString()).toStdString());
            }
            inflater.feed(buffer.constData(), read);
            if (writeFailed) {
                throw std::runtime_error(
                    QStringLiteral("cannot write %1: %2").arg(target, out.errorString()).toStdString());
            }
        }
        // Must come before commit(), or a truncated source would replace the target. An empty
        // source skips the loop and fails here as "no data".
        inflater.finish();
    } catch (...) {
        // Discards the temporary output, then rethrows the same exception so callers can still
        // tell GzipError from file errors.
        out.cancelWriting();
        throw;
    }
    if (!out.commit()) {
        throw std::runtime_error(
            QStringLiteral("cannot write %1: %2").arg(target, out.errorString()).toStdString());
    }
}
