// Images given inline or as local files: what is read, and what is refused.
#include "core/utils/local_image_bytes.h"

#include "core/utils/image_limits.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Checks which image sources decodeLocalImageBytes() reads and which it answers with no value. The
// single test builds a small file, a link and two large files in a temporary folder, then runs a
// table of sources against them. This constant is the content expected from the readable cases. It
// is only 16 bytes long and no complete image, so a pass also shows that the bytes are handed on
// without being decoded.
const QByteArray kPng = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452");

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a path. The file is flushed and closed when it goes out of scope.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

} // namespace

TEST(LocalImageBytesTest, DataAddressesAndFilesAreReadWithinTheirLimits)
{
    QTemporaryDir dir;
    const QString image = writeFile(dir, QStringLiteral("logo.png"), kPng);
    const QString link = dir.filePath(QStringLiteral("link.png"));
    // Fatal, since without the link its case would still be refused, but only as a missing file.
    ASSERT_TRUE(QFile::link(image, link));
    const QString huge = dir.filePath(QStringLiteral("huge.png"));
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Sets the length without writing content. The added part reads as zeros, which is why the
        // file at the limit is expected to be all '\0'.
        ASSERT_TRUE(file.resize(kMaxImageBytes + 1));
    }
    const QString atLimit = dir.filePath(QStringLiteral("limit.png"));
    {
        QFile file(atLimit);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(kMaxImageBytes));
    }
    const QString base64 = QString::fromLatin1(kPng.toBase64());
    // Four base64 characters carry three bytes, so this length always decodes to more than the
    // limit: for a limit of 10 it would be (3 + 1) × 4 = 16 characters, or 12 bytes. The text is
    // valid base64, leaving size as the only ground for refusal.
    const QString oversizedData =
        QStringLiteral("data:image/png;base64,") + QString((kMaxImageBytes / 3 + 1) * 4, QLatin1Char('A'));

    const struct {
        const char *name;
        std::optional<QString> source;
        // No value means the source must be refused, which differs from an empty byte array.
        std::optional<QByteArray> expected;
    } cases[] = {
        {"no source", std::nullopt, std::nullopt},
        {"empty source", QString(), std::nullopt},
        {"data address", "data:image/png;base64," + base64, kPng},
        {"data address in the URL-safe alphabet",
         "data:image/png;base64," + QString::fromLatin1(kPng.toBase64(QByteArray::Base64UrlEncoding)), kPng},
        {"data address without a comma", "data:image/png;base64" + base64, std::nullopt},
        {"data address with broken base64", QStringLiteral("data:image/png;base64,iVBOR*w0K"), std::nullopt},
        {"data address beyond the limit", oversizedData, std::nullopt},
        {"file", image, kPng},
        {"file at the limit", atLimit, QByteArray(kMaxImageBytes, '\0')},
        {"file beyond the limit", huge, std::nullopt},
        {"missing file", dir.filePath(QStringLiteral("missing.png")), std::nullopt},
        {"folder", dir.path(), std::nullopt},
        {"link to a file", link, std::nullopt},
        {"relative path", QStringLiteral("logo.png"), std::nullopt},
        {"file address", QStringLiteral("file://") + image, std::nullopt},
    };
    // A relative path must not be resolved, even where it would find a file.
    const QString previous = QDir::currentPath();
    // The current folder belongs to the whole process, so it is put back after the loop. Only
    // EXPECT checks stand in between, as a fatal one would return before that.
    QDir::setCurrent(dir.path());
    for (const auto &c : cases) {
        const std::optional<QByteArray> bytes = decodeLocalImageBytes(c.source);
        EXPECT_EQ(bytes.has_value(), c.expected.has_value()) << c.name;
        // Dereferences only when both sides have a value; a mismatch was already reported above.
        // Comparing inside EXPECT_TRUE keeps a failure at the size limit from printing both
        // arrays.
        if (bytes && c.expected) {
            EXPECT_TRUE(*bytes == *c.expected) << c.name;
        }
    }
    QDir::setCurrent(previous);
}
