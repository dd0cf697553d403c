// gzip of bytes: round trips, vectors written by another implementation,
// several members, and the refusal of damaged, truncated and oversized
// payloads, in memory and from file to file.
#include "core/utils/gzip_bytes.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Checks gzip first in memory, then from file to file. Round trips show that writer and reader
// agree with each other, and fixed vectors show that the reader also agrees with other writers.
// The refusal tests start from a good payload and damage it at chosen places, so the header, the
// body, the trailer and the size limit are each reached. The helpers supply repeatable content and
// plain file access.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

QByteArray patternBytes(qsizetype size)
{
    // Left uninitialised because the loop writes each byte before the array is returned.
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) {
        // Gives varied bytes that are the same on each run. For i = 1 the shifted product is
        // 324027, and the cast keeps its low byte, 187.
        bytes[i] = char((i * 2654435761u) >> 13);
    }
    return bytes;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // The marker keeps an absent file distinct from an empty one, so a lost target shows up in the
    // comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A fatal check leaves only this helper, not the test that called it, and needs a function
    // returning void.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(GzipBytes, RoundTripsAnyBytes)
{
    // Covers no input at all, a long run of one byte, and several megabytes of mixed bytes with an
    // odd length.
    const QList<QByteArray> inputs = {QByteArray(), QByteArray("hello"), patternBytes(256),
                                      QByteArray(3 * 1024 * 1024, 'z'), patternBytes(3 * 1024 * 1024 + 7)};
    for (const QByteArray &input : inputs) {
        const QByteArray compressed = compressBytesToGzip(input);
        // A gzip member has at least a 10-byte header and an 8-byte trailer, even for empty input.
        ASSERT_GE(compressed.size(), 18);
        EXPECT_EQ(compressed.left(2), hex("1f8b"));
        EXPECT_EQ(decompressGzipBytes(compressed), input) << input.size() << " bytes";
    }
}

TEST(GzipBytes, ReadsVectorsOfOtherWriters)
{
    // The second row joins two complete members. The reader has to go on after the first trailer
    // and append the second text.
    const struct {
        const char *name;
        QByteArray gzip;
        QByteArray text;
    } cases[] = {
        {"one member", hex("1f8b0800000000000203cb48cdc9c9070086a6103605000000"), "hello"},
        {"two members",
         hex("1f8b08000000000002034b4c02006d48839e020000001f8b08000000000002034b4e0100da8fd64502000000"),
         "abcd"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(decompressGzipBytes(c.gzip), c.text) << c.name;
    }
}

TEST(GzipBytes, RefusesDamagedTruncatedAndOversizedPayloads)
{
    const QByteArray good = compressBytesToGzip(patternBytes(10000));
    QByteArray badCrc = good;
    // The trailer's last 8 bytes are checksum, then length, so the sixth byte from the end belongs
    // to the checksum.
    badCrc[badCrc.size() - 6] = char(badCrc[badCrc.size() - 6] ^ 0x55);
    QByteArray badBody = good;
    // Position 20 lies past the 10-byte fixed header.
    badBody[20] = char(badBody[20] ^ 0xff);
    const struct {
        const char *name;
        QByteArray bytes;
        qint64 limit;
    } cases[] = {
        {"empty", QByteArray(), kDefaultMaxInflatedBytes},
        {"not gzip", QByteArray("plain text, not compressed"), kDefaultMaxInflatedBytes},
        {"zlib without gzip header", hex("789ccb48cdc9c90700062c0215"), kDefaultMaxInflatedBytes},
        {"cut in the header", good.left(5), kDefaultMaxInflatedBytes},
        {"cut in the body", good.left(good.size() / 2), kDefaultMaxInflatedBytes},
        {"cut in the trailer", good.left(good.size() - 3), kDefaultMaxInflatedBytes},
        {"wrong checksum", badCrc, kDefaultMaxInflatedBytes},
        {"damaged body", badBody, kDefaultMaxInflatedBytes},
        {"trailing garbage", good + "garbage", kDefaultMaxInflatedBytes},
        {"beyond the limit", compressBytesToGzip(QByteArray(1 << 20, '\0')), 1000},
        {"one byte beyond the limit", compressBytesToGzip(QByteArray(1001, 'a')), 1000},
    };
    for (const auto &c : cases) {
        EXPECT_THROW(decompressGzipBytes(c.bytes, c.limit), GzipError) << c.name;
    }
    // The limit itself is allowed: 1000 bytes pass where 1001 were refused above.
    EXPECT_EQ(decompressGzipBytes(compressBytesToGzip(QByteArray(1000, 'a')), 1000).size(), 1000);
}

TEST(GzipBytes, FileDecompressionReplacesTheTargetOnlyWhenWhole)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("in.gz");
    const QString target = dir.filePath("out/doc.pdf");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("out")));
    // An existing copy has to be there first, since the refusals below are judged by whether it
    // survives.
    writeAll(target, "previous copy");

    const QByteArray content = patternBytes(500000);
    const QByteArray good = compressBytesToGzip(content);
    // The cut row has lost only its end, so the fault comes to light after much of the output has
    // been inflated. That partial output must not reach the target.
    const struct {
        const char *name;
        QByteArray gzip;
        qint64 limit;
    } refused[] = {
        {"cut short", good.left(good.size() - 100), 1 << 20},
        {"oversized", good, 1000},
        {"not gzip", QByteArray("%PDF-1.7"), 1 << 20},
    };
    for (const auto &c : refused) {
        writeAll(source, c.gzip);
        EXPECT_THROW(decompressGzipFile(source, target, c.limit), GzipError) << c.name;
        EXPECT_EQ(readAll(target), "previous copy") << c.name;
    }
    // Run after the three refusals, so a partial file left beside the target by one of them would
    // be listed here.
    EXPECT_EQ(QDir(dir.filePath("out")).entryList(QDir::Files), QStringList{"doc.pdf"}) << "no leftovers";

    writeAll(source, good);
    decompressGzipFile(source, target, 1 << 20);
    EXPECT_EQ(readAll(target), content);
}
