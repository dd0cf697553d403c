// CloudFiles against a stand-in of the file function: a streamed round trip
// with progress, and how every kind of failure reaches the caller.
#include "core/cloud/cloud_files.h"

#include "core/database/database_test_support.h"
#include "fake_file_function.h"
#include "support/await_task.h"

#include <QBuffer>
#include <QTemporaryDir>

namespace {

// Both tests run CloudFiles against FakeFileFunction, which records the function calls it gets and
// keeps the stored objects. The first sends a generated byte pattern up in one streamed upload,
// then compares it after a download to memory and one to disk. The second queues one prepared
// answer per case, runs the call, and checks two things: the failure, which failureOf reduces to a
// comparable record, and the calls made since the case began. Answers must be queued before the
// call they are meant for.
QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) {
        bytes[i] = char((i * 7919) >> 3);
    }
    return bytes;
}

CloudFiles::Upload uploadOf(const QString &path, const QByteArray &bytes, TransferProgress progress = {})
{
    CloudFiles::Upload upload;
    upload.bucket = QStringLiteral("signatures");
    upload.path = path;
    upload.contentType = QStringLiteral("image/png");
    upload.size = bytes.size();
    // A factory rather than an open device: each call gives a new buffer that starts at the first
    // byte. The bytes are captured by value, so the source outlives the caller's array.
    upload.openRead = [bytes] {
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(bytes);
        buffer->open(QIODevice::ReadOnly);
        return std::unique_ptr<QIODevice>(std::move(buffer));
    };
    upload.onProgress = std::move(progress);
    return upload;
}

// The failure of a call, as code, status and text.
struct Failure {
    QString error;
    std::optional<int> status;
    QString text;
    bool operator==(const Failure &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Failure &f)
{
    return out << f.text.toStdString();
}

// The specific exception is caught first to keep its code and status. Anything else is filed under
// "other" with its text alone, and a call that succeeds yields "none", which no case expects.
Failure failureOf(QCoro::Task<void> task)
{
    try {
        awaitTask(std::move(task));
    } catch (const CloudFilesException &e) {
        return {e.error(), e.status(), e.toString()};
    } catch (const std::exception &e) {
        return {QStringLiteral("other"), std::nullopt, QString::fromUtf8(e.what())};
    }
    return {QStringLiteral("none"), std::nullopt, QStringLiteral("no failure")};
}

QCoro::Task<void> ignoreResult(QCoro::Task<QByteArray> task)
{
    co_await std::move(task);
}

} // namespace

TEST(CloudFiles, UploadsStreamedWithProgressAndDownloadsTheSameBytes)
{
    FakeFileFunction fake;
    // 3 MiB plus 11 bytes, 3145739 in all, so the last piece is an uneven one for any power-of-two
    // block size.
    const QByteArray bytes = pattern(3 * 1024 * 1024 + 11);
    QList<std::pair<qint64, qint64>> progress;
    awaitTask(
        fake.files->upload(uploadOf("ACME/signatures/7_client.png", bytes, [&](qint64 sent, qint64 total) {
            progress.append({sent, total});
        })));

    // One upload takes two function calls, with the transfer to the object store between them.
    EXPECT_EQ(fake.calls(), (QStringList{"upload-url ACME/signatures/7_client.png",
                                         "commit ACME/signatures/7_client.png"}));
    EXPECT_EQ(fake.storedObjects().value("ACME/signatures/7_client.png").bytes, bytes);
    EXPECT_EQ(fake.storedObjects().value("ACME/signatures/7_client.png").contentType, "image/png");
    // Two reports at least show that the bytes went out in pieces. The loop then demands that the
    // count rises strictly against an unchanged total.
    ASSERT_GE(progress.size(), 2);
    EXPECT_EQ(progress.last(), std::make_pair(qint64(bytes.size()), qint64(bytes.size())));
    for (qsizetype i = 1; i < progress.size(); ++i) {
        EXPECT_GT(progress[i].first, progress[i - 1].first);
        EXPECT_EQ(progress[i].second, bytes.size());
    }

    EXPECT_EQ(awaitTask(fake.files->download("signatures", "ACME/signatures/7_client.png")), bytes);
    QTemporaryDir dir;
    // The folder "a" does not exist yet, so the download has to create it.
    awaitTask(
        fake.files->downloadToFile("signatures", "ACME/signatures/7_client.png", dir.filePath("a/b.png")));
    QFile copy(dir.filePath("a/b.png"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), bytes);

    awaitTask(fake.files->uploadBytes("bug-reports", "ACME/bug-reports/log.txt", "log",
                                      "text/plain; charset=utf-8"));
    EXPECT_EQ(fake.storedObjects().value("ACME/bug-reports/log.txt").contentType,
              "text/plain; charset=utf-8");
    awaitTask(fake.files->deleteObject("bug-reports", "ACME/bug-reports/log.txt"));
    EXPECT_FALSE(fake.storedObjects().contains("ACME/bug-reports/log.txt"));
}

TEST(CloudFiles, EveryFailureReachesTheCallerAsItsCode)
{
    FakeFileFunction fake;
    fake.putObject("ACME/signatures/1_client.png", "png");
    const auto unreachableFiles = CloudFiles::forBackend(
        std::make_shared<BackendClient>(TestHttpServer::refusingUrl(), "key", fake.store));

    struct Case {
        const char *name;
        std::function<void()> arrange;
        std::function<QCoro::Task<void>()> call;
        Failure failure;
        QStringList calls;
    };
    const QString path = QStringLiteral("ACME/signatures/2_client.png");
    const QList<Case> cases = {
        {"function refusal with its code",
         [&] {
             fake.queueFunctionAnswer(403, {{"error", "forbidden"}});
         },
         [&] { return fake.files->upload(uploadOf(path, "x")); },
         {"forbidden", 403, "CloudFilesException(forbidden, 403)"},
         {"upload-url " + path}},
        {"error status without a code",
         [&] {
             fake.queueFunctionAnswer(500, {{"message", "boom"}});
         },
         [&] { return fake.files->deleteObject("signatures", path); },
         {"server", 500, "CloudFilesException(server, 500)"},
         {"delete " + path}},
        {"an error text in a success answer",
         [&] {
             // An error text outweighs the success status: the call fails, and the exception keeps
             // the 200.
             fake.queueFunctionAnswer(200, {{"error", "quota"}});
         },
         [&] { return fake.files->upload(uploadOf(path, "x")); },
         {"quota", 200, "CloudFilesException(quota, 200)"},
         {"upload-url " + path}},
        {"object store refuses the upload: no commit",
         [&] { fake.queuePutAnswer(403); },
         [&] { return fake.files->upload(uploadOf(path, "x")); },
         {"transfer", 403, "CloudFilesException(transfer, 403)"},
         {"upload-url " + path}},
        {"object store misses the object",
         [&] { fake.queueGetAnswer(404); },
         [&] { return ignoreResult(fake.files->download("signatures", "ACME/signatures/1_client.png")); },
         {"transfer", 404, "CloudFilesException(transfer, 404)"},
         {"download-url ACME/signatures/1_client.png"}},
        {"answer without url",
         [&] {
             // An answer of the wrong shape is not a CloudFilesException, so it comes back as
             // "other" without a status.
             fake.queueFunctionAnswer(200, {{"link", "x"}});
         },
         [&] { return ignoreResult(fake.files->download("signatures", path)); },
         {"other", std::nullopt, "vantoro-files: the answer holds no usable \"url\""},
         {"download-url " + path}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The fake's list of calls keeps growing over the table, so only the part added after this
        // point is compared.
        const QStringList before = fake.calls();
        c.arrange();
        EXPECT_EQ(failureOf(c.call()), c.failure);
        EXPECT_EQ(fake.calls().mid(before.size()), c.calls);
    }

    // Starts capturing after the table, so that the log must hold just the one line of the
    // unreachable function.
    MessageCapture capture;
    EXPECT_EQ(failureOf(unreachableFiles->deleteObject("signatures", path)),
              (Failure{"offline", std::nullopt, "CloudFilesException(offline)"}));
    EXPECT_EQ(capture.lines(), QStringList{"[File] funzione vantoro-files non raggiungibile: NoAnswerError"});
}
