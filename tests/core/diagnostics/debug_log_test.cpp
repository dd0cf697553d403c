// The diagnostic log's lines, ring, batched file writes, rotation, collect()
// and the memory-only fallback.
#include "core/diagnostics/debug_log.h"
#include "support/await_task.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The tests add lines to a log and read them back from memory, from its files or through
// collect(), with byte-level helpers for the files. A fake clock fixes the time stamps and decides
// when a batch is due, but the write itself happens on another thread, so tests poll the file or
// await flush() or collect(). Until init() is given a folder the log lives in memory only. A file
// that cannot be opened reads as empty.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT needs a void function and leaves only this helper, so a failed open does not stop the
// calling test. The folder must exist already; opening a file does not create it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

class DebugLogTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    bool initInTemp() { return log.init(dir.path()); }
    QString folder() const { return QDir(dir.path()).filePath(QStringLiteral("diagnostica")); }
    QString current() const { return QDir(folder()).filePath(QStringLiteral("vantoro-debug.log")); }
    QString previous() const { return QDir(folder()).filePath(QStringLiteral("vantoro-debug.1.log")); }

    // The start time of the clock below, written as the log prints it; the two must change
    // together.
    static constexpr const char *stamp = "2026-01-02T03:04:05.006";
    // Members are destroyed in reverse order: the log goes first, while its folder and the clock
    // still exist.
    QTemporaryDir dir;
    FakeClock clock{QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 6))};
    DebugLog log;
};

TEST_F(DebugLogTest, FormatsLinesWithIndentedContinuationLines)
{
    log.add(QStringLiteral("app"), QStringLiteral("[CloudSync] ✗ UPSERT\ncode=500\ndettaglio: x"));
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_EQ(log.lines().first(),
              QString::fromUtf8(
                  "2026-01-02T03:04:05.006 [app] [CloudSync] ✗ UPSERT\n    code=500\n    dettaglio: x"));
}

TEST_F(DebugLogTest, RingKeepsExactlyTheLast4000Lines)
{
    for (int i = 1; i <= 4001; ++i) {
        log.add(QStringLiteral("app"), QStringLiteral("riga %1").arg(i));
    }
    const QStringList lines = log.lines();
    ASSERT_EQ(lines.size(), 4000);
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral("] riga 2")));
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("] riga 4001")));
}

TEST_F(DebugLogTest, LinesReachTheFileInBatchesTwoSecondsAfterTheFirstPendingLine)
{
    ASSERT_TRUE(initInTemp());
    // Adds a line and returns it as the file will hold it.
    const auto add = [&](const char *category, const char *text) {
        log.add(QString::fromLatin1(category), QString::fromLatin1(text));
        return DebugLog::formatLine(clock.now(), QString::fromLatin1(category), QString::fromLatin1(text))
                   .toUtf8() +
               "\n";
    };
    QByteArray firstBatch = add("avvio", "uno");
    clock.advanceMs(1500);
    // A later line joins the pending batch without moving its time.
    firstBatch += add("app", "due");
    // 1500 + 499 = 1999 ms since the first line, one short of the delay; counted from the second
    // line it would be only 499.
    clock.advanceMs(499);
    EXPECT_FALSE(QFile::exists(current())); // nothing is written before the batch is due

    clock.advanceMs(1);
    // The write itself runs on the log's I/O thread.
    EXPECT_TRUE(QTest::qWaitFor([&] { return readAll(current()) == firstBatch; }, 5000));

    // The delay starts again from this line, as the earlier batch is already written.
    const QByteArray secondBatch = add("app", "tre");
    clock.advanceMs(DebugLog::flushDelayMs - 1);
    EXPECT_EQ(readAll(current()), firstBatch);
    clock.advanceMs(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return readAll(current()) == firstBatch + secondBatch; }, 5000));
}

TEST_F(DebugLogTest, RotatesBeforeAnAppendWouldPassTheLimit)
{
    const QByteArray prefix = QByteArray(stamp) + " [app] ";
    struct Case {
        const char *name;
        qint64 existingBytes;
        QString text;
        bool rotates;
    };
    // Each batch is the 30-byte prefix, the text and a newline. The first case ends at 1,047,000 +
    // 1,031 = 1,048,031 bytes and fits; the second would reach 1,049,031. In the third, 1,000
    // characters take 2,000 bytes, so the batch is 2,031 bytes and again would reach 1,049,031.
    const Case cases[] = {
        {"batch fits", 1'047'000, QString(1000, QLatin1Char('x')), false},
        {"batch would pass the limit", 1'048'000, QString(1000, QLatin1Char('x')), true},
        // Sizes are compared in bytes: 1,000 two-byte characters do not fit.
        {"multi-byte text counts its bytes", 1'047'000, QString(1000, QChar(0x00E0)), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir caseDir;
        DebugLog caseLog;
        ASSERT_TRUE(caseLog.init(caseDir.path()));
        const QByteArray existing(c.existingBytes, 'o');
        // Filled after init(), which has set the paths and made the folder by then.
        writeFile(caseLog.currentFilePath(), existing);
        writeFile(caseLog.previousFilePath(), "vecchio\n");

        caseLog.add(QStringLiteral("app"), c.text);
        awaitTask(caseLog.flush());

        const QByteArray batch = prefix + c.text.toUtf8() + "\n";
        if (c.rotates) {
            // The full file takes the place of the older one, whose text is gone, and the batch
            // opens a new current file.
            EXPECT_EQ(readAll(caseLog.previousFilePath()), existing);
            EXPECT_EQ(readAll(caseLog.currentFilePath()), batch);
        } else {
            EXPECT_EQ(readAll(caseLog.previousFilePath()), QByteArray("vecchio\n"));
            EXPECT_EQ(readAll(caseLog.currentFilePath()), existing + batch);
        }
        EXPECT_LE(QFileInfo(caseLog.currentFilePath()).size(), DebugLog::rotationBytes);
    }
}

TEST_F(DebugLogTest, CollectRightAfterAddContainsTheLine)
{
    ASSERT_TRUE(initInTemp());
    writeFile(previous(), "prima\n");
    // The clock does not move, so the line is still pending and collect() itself has to bring it
    // in.
    log.add(QStringLiteral("segnalazione"), QStringLiteral("appena aggiunta"));
    const QString text = awaitTask(log.collect());
    EXPECT_EQ(text, QStringLiteral("prima\n") + stamp + QStringLiteral(" [segnalazione] appena aggiunta\n"))
        << text.toStdString();
}

TEST_F(DebugLogTest, UncreatableFolderLeavesAMemoryOnlyLog)
{
    // A regular file where a folder would have to be.
    const QString blocker = QDir(dir.path()).filePath(QStringLiteral("blocco"));
    writeFile(blocker, "x");
    EXPECT_FALSE(log.init(QDir(blocker).filePath(QStringLiteral("supporto"))));

    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().startsWith(QStringLiteral("2026-01-02T03:04:05.006 [registro] "
                                                              "file non disponibile, solo memoria: ")));
    EXPECT_TRUE(log.currentFilePath().isEmpty());

    log.add(QStringLiteral("app"), QStringLiteral("solo in memoria"));
    const QString text = awaitTask(log.collect());
    // Without files collect() gives the lines in memory, joined without a final newline.
    EXPECT_EQ(text, log.lines().join(QLatin1Char('\n')));
    EXPECT_TRUE(text.endsWith(QStringLiteral("[app] solo in memoria")));
}

TEST_F(DebugLogTest, LinesAreRedactedBeforeTheyAreStored)
{
    ASSERT_TRUE(initInTemp());
    log.add(QStringLiteral("app"), QStringLiteral("login anna@ditta.it password=segreto"));
    EXPECT_EQ(log.lines().last(),
              QString::fromLatin1(stamp) + " [app] login a***@ditta.it password=[nascosto]");
    // Covers the file side too, since collect() draws on the files once init() has succeeded.
    EXPECT_FALSE(awaitTask(log.collect()).contains(QStringLiteral("segreto")));
}

} // namespace
