// The installer's setup file: only a JSON object of at most 64 KiB counts,
// only its text members are read, and the file is read once per reader.
#include "core/i18n/installer_setup.h"

#include "l10n/qstring_printer.h"
#include "support/await_task.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using MaybeSetup = std::optional<InstallerSetup>;

// An argument written as {} becomes an empty optional, which stands for a member that is absent,
// blank or not text.
InstallerSetup setup(std::optional<QString> companyCode, std::optional<QString> email,
                     std::optional<QString> language)
{
    return {std::move(companyCode), std::move(email), std::move(language)};
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed assertion leaves only this helper, and the calling test runs on. Truncate lets a
    // second call replace the file's content, and the file is closed when the QFile goes out of
    // scope.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Pads a valid object to exactly the given number of bytes. The fixed parts take 24 and 2 bytes,
// so a size of 100 gets 74 filler characters; the size must be at least 26.
QByteArray objectOfSize(qsizetype size)
{
    const QByteArray head = R"({"language":"it","pad":")";
    const QByteArray tail = R"("})";
    return head + QByteArray(size - head.size() - tail.size(), 'x') + tail;
}

} // namespace

TEST(InstallerSetupTest, ParseReadsOnlyTrimmedTextMembersOfAnObject)
{
    // The expected values separate two outcomes: std::nullopt when the bytes are no usable object,
    // and a setup with empty members when the object is fine but says nothing. In the invalid
    // UTF-8 case 0xC3 opens a two-byte sequence that 0x28 cannot continue.
    const struct {
        const char *name;
        QByteArray bytes;
        MaybeSetup expected;
    } cases[] = {
        {"all members", R"({"companyCode":" ACME ","email":"a@b.it","language":"ro-RO"})",
         setup("ACME", "a@b.it", "ro-RO")},
        {"byte-order mark",
         "\xEF\xBB\xBF"
         R"({"language":"de"})",
         setup({}, {}, "de")},
        {"blank, non-text and absent members", R"({"companyCode":"  ","email":42,"language":null})",
         setup({}, {}, {})},
        {"other members ignored", R"({"language":"fr","path":"../../etc"})", setup({}, {}, "fr")},
        {"empty object", "{}", setup({}, {}, {})},
        {"array", R"(["it"])", std::nullopt},
        {"text", R"("it")", std::nullopt},
        {"malformed", R"({"language":"it")", std::nullopt},
        {"empty file", "", std::nullopt},
        {"invalid UTF-8", "{\"language\":\"\xC3\x28\"}", std::nullopt},
        {"at the size limit", objectOfSize(InstallerSetup::kMaxFileBytes), setup({}, {}, "it")},
        {"over the size limit", objectOfSize(InstallerSetup::kMaxFileBytes + 1), std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(InstallerSetup::parse(c.bytes), c.expected) << c.name;
    }
}

TEST(InstallerSetupTest, ReaderReadsTheFileOnceAndSharesTheResult)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("first_run.json"));
    writeFile(path, R"({"companyCode":"ACME","language":"ro-RO"})");

    InstallerSetupReader reader(folder.path());
    // Two callers before the read ends share it.
    auto first = reader.load();
    // Requested before the first task is awaited, so both callers are waiting at the same time.
    auto second = reader.load();
    EXPECT_EQ(awaitTask(std::move(first)), setup("ACME", {}, "ro-RO"));
    EXPECT_EQ(awaitTask(std::move(second)), setup("ACME", {}, "ro-RO"));

    // A second read would now give only the language "fr", so getting the old values back shows
    // that the result was kept.
    writeFile(path, R"({"language":"fr"})");
    EXPECT_EQ(awaitTask(reader.load()), setup("ACME", {}, "ro-RO"));
}

TEST(InstallerSetupTest, MissingOversizedOrUnreadableFilesGiveNoDefaults)
{
    // Each case has its own folder and its own reader, because a reader keeps its first result.
    // The temporary reader lives until the end of the whole expression, so it outlasts the awaited
    // task.
    QTemporaryDir missing;
    EXPECT_EQ(awaitTask(InstallerSetupReader(missing.path()).load()), std::nullopt);

    QTemporaryDir oversized;
    writeFile(oversized.filePath(QStringLiteral("first_run.json")),
              objectOfSize(InstallerSetup::kMaxFileBytes * 4));
    EXPECT_EQ(awaitTask(InstallerSetupReader(oversized.path()).load()), std::nullopt);

    QTemporaryDir folderInItsPlace;
    // A folder with the file's name exists but cannot be opened and read as a file.
    ASSERT_TRUE(QDir(folderInItsPlace.path()).mkdir(QStringLiteral("first_run.json")));
    EXPECT_EQ(awaitTask(InstallerSetupReader(folderInItsPlace.path()).load()), std::nullopt);
}
