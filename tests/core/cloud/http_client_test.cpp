// HttpClient's streamed transfers: a 20 MB upload and download that never
// hold the file in memory, progress, and what a failed download leaves behind.
#include "core/cloud/http_client.h"

#include "classified_outcome.h"
#include "support/await_task.h"
#include "support/test_http_server.h"
#include "transfer_support.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using namespace transfer_support;
constexpr qint64 kFileSize = kBigFileSize;

// Each test gets a fresh directory, server and client. Handlers run on server threads while the
// test body drives the client, so whatever both sides touch goes through mutex or the atomic
// stopping.
class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        server.onStreamed("PUT", "/upload",
                          [this](const httplib::Request &req, httplib::Response &res,
                                 const httplib::ContentReader &reader) {
                              // The body is hashed piece by piece and dropped. The server lives in
                              // the same process as the client, so a handler that kept the upload
                              // would show up in the heap measurement.
                              QCryptographicHash hash(QCryptographicHash::Sha256);
                              qint64 received = 0;
                              reader([&](const char *data, size_t length) {
                                  hash.addData(QByteArrayView(data, qsizetype(length)));
                                  received += qint64(length);
                                  return true;
                              });
                              // The lock is taken only once the whole body is read, and the
                              // results are stored before the answer goes out. A test that has its
                              // 200 can therefore read them.
                              std::lock_guard lock(mutex);
                              uploadedHash = hash.result();
                              uploadedBytes = received;
                              declaredLength =
                                  QByteArray::fromStdString(req.get_header_value("Content-Length"));
                              res.status = 200;
                          });
        server.onStreamed(
            "PUT", "/upload-refused",
            [](const httplib::Request &, httplib::Response &res, const httplib::ContentReader &reader) {
                // The body is drained before the refusal. Answering with unread data on the
                // connection could break it while the client is still sending, and the 403 might
                // never arrive.
                reader([](const char *, size_t) { return true; });
                res.status = 403;
                res.set_content("signature expired", "text/plain");
            });
        server.on("GET", "/object", [](const httplib::Request &, httplib::Response &res) {
            // The provider is called again with a growing offset until the declared size has been
            // sent, so the object is made up on the fly and never exists in memory as a whole.
            res.set_content_provider(kFileSize, "application/octet-stream",
                                     [](size_t offset, size_t length, httplib::DataSink &sink) {
                                         char buffer[kChunk];
                                         // length is what remains of the object, so the last call
                                         // sends just the rest and never more than was declared.
                                         const size_t n = std::min(length, size_t(kChunk));
                                         // The pattern depends on the absolute offset. Chunks of
                                         // whatever size then join into the same bytes that
                                         // patternHash(kFileSize) describes.
                                         fillPattern(buffer, qint64(n), qint64(offset));
                                         sink.write(buffer, n);
                                         return true;
                                     });
        });
        server.on("GET", "/missing", [](const httplib::Request &, httplib::Response &res) {
            res.status = 404;
            res.set_content("no such object", "text/plain");
        });
        server.on("GET", "/cut-short", [](const httplib::Request &, httplib::Response &res) {
            // Declares 1000 bytes but delivers 10. The second call arrives with offset 10 and
            // returns false, which ends the connection with 990 bytes missing.
            res.set_content_provider(1000, "application/octet-stream",
                                     [](size_t offset, size_t, httplib::DataSink &sink) {
                                         if (offset > 0) {
                                             return false;
                                         }
                                         sink.write("0123456789", 10);
                                         return true;
                                     });
        });
        server.on("GET", "/stalls", [this](const httplib::Request &, httplib::Response &res) {
            res.set_content_provider(1000, "application/octet-stream",
                                     [this](size_t offset, size_t, httplib::DataSink &sink) {
                                         if (offset > 0) {
                                             // Waits up to 100 x 10 ms = 1 s after the first 10
                                             // bytes. That must stay well above the 300 ms timeout
                                             // used against this path, or the case would become a
                                             // cut connection instead of a timeout.
                                             for (int i = 0; i < 100 && !stopping; ++i) {
                                                 std::this_thread::sleep_for(10ms);
                                             }
                                             return false;
                                         }
                                         sink.write("0123456789", 10);
                                         return true;
                                     });
        });
        server.on("GET", "/slow",
                  [this](const httplib::Request &, httplib::Response &res) { answerLate(res); });
        server.onStreamed(
            "PUT", "/slow",
            [this](const httplib::Request &, httplib::Response &res, const httplib::ContentReader &reader) {
                reader([](const char *, size_t) { return true; });
                answerLate(res);
            });
        server.start();
    }
    // Runs before the members are destroyed, so handlers that are still sleeping leave their loops
    // at the next 10 ms step and do not hold up the server's shutdown.
    void TearDown() override { stopping = true; }

    QString path(const QString &name) const { return dir.filePath(name); }
    void answerLate(httplib::Response &res)
    {
        // At most 200 x 10 ms = 2 s, cut short when the test ends.
        for (int i = 0; i < 200 && !stopping; ++i) {
            std::this_thread::sleep_for(10ms);
        }
        res.set_content("late", "text/plain");
    }

    QTemporaryDir dir;
    // Guards the three upload results below, which a handler writes and the test reads.
    std::mutex mutex;
    QByteArray uploadedHash, declaredLength;
    qint64 uploadedBytes = 0;
    // Atomic because the handler loops poll it without taking the mutex.
    std::atomic<bool> stopping = false;
    TestHttpServer server; // declared after what its handlers use
    HttpClient http;       // closes its connections before the server stops
};

TEST_F(HttpClientTest, StreamsTwentyMegabytesBothWaysWithoutHoldingThem)
{
    const QString source = path("source.bin");
    ASSERT_TRUE(writePatternFile(source, kFileSize));
    // Computed from the pattern, not from the file. The check that follows proves the source
    // itself is right, so a later mismatch can only come from the transfer.
    const QByteArray expectedHash = patternHash(kFileSize);
    ASSERT_EQ(fileHash(source), expectedHash);

    // Created after the source is written and hashed, so that this preparation does not count
    // towards the growth.
    HeapHighWater heap;

    QList<QPair<qint64, qint64>> uploadProgress;
    const HttpResponse uploaded =
        awaitTask(http.putFile(server.url("/upload"), source, {{"Content-Type", "application/octet-stream"}},
                               [&](qint64 sent, qint64 total) {
                                   uploadProgress.append({sent, total});
                               }));
    EXPECT_EQ(uploaded.status, 200);

    qint64 lastReceived = 0, reportedTotal = 0;
    const HttpResponse downloaded =
        awaitTask(http.download(server.url("/object"), path("copy.bin"), [&](qint64 received, qint64 total) {
            // Strictly greater, starting from 0: a report without new bytes fails the test. The
            // upload check below is looser and accepts repeated values.
            EXPECT_GT(received, lastReceived);
            lastReceived = received;
            reportedTotal = total;
        }));
    EXPECT_EQ(downloaded.status, 200);
    // Read before the copy is hashed and compared, so only the two transfers are measured.
    const qint64 growthKb = heap.growthKb();

    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(uploadedBytes, kFileSize);
        EXPECT_EQ(uploadedHash, expectedHash);
        EXPECT_EQ(declaredLength, QByteArray::number(kFileSize));
    }
    EXPECT_EQ(fileHash(path("copy.bin")), expectedHash);
    // Fatal, because last() below must not be called on an empty list.
    ASSERT_FALSE(uploadProgress.isEmpty());
    EXPECT_GT(uploadProgress.size(), 1);
    for (int i = 1; i < uploadProgress.size(); ++i) {
        EXPECT_GE(uploadProgress[i].first, uploadProgress[i - 1].first);
    }
    EXPECT_EQ(uploadProgress.last(), qMakePair(kFileSize, kFileSize));
    EXPECT_EQ(lastReceived, kFileSize);
    EXPECT_EQ(reportedTotal, kFileSize);
    // Both directions together stayed far below one copy of the file.
    EXPECT_LT(growthKb, kFileSize / 1024 / 3) << "the heap grew by " << growthKb << " kB";
}

TEST_F(HttpClientTest, FailedDownloadLeavesTheTargetAsItWas)
{
    // An HTTP error status is still an answer, so the 404 case ends as Success with its status.
    // The other two end in an exception and have no status to show.
    struct Case {
        const char *path;
        ClassifiedOutcome outcome;
        int status; // of an answer that came
    };
    const QList<Case> cases = {
        {"/missing", expected(Outcome::Success), 404},
        {"/cut-short", expected(Outcome::NetworkFailure), 0},
        {"/stalls", expected(Outcome::TimedOut), 0},
    };
    const QString target = path("landing/file.bin");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        QDir().mkpath(path("landing"));
        // The target is written anew for each case, so one case cannot hide damage done by the one
        // before.
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("previous content");
        old.close();

        int status = 0;
        EXPECT_EQ(classify([&]() -> QCoro::Task<void> {
                      const HttpResponse r = co_await http.download(server.url(c.path), target, {}, 300ms);
                      // Reached only when the download returns. An exception skips it and status
                      // keeps its 0, which is what the last two cases expect.
                      status = r.status;
                  }),
                  c.outcome);
        EXPECT_EQ(status, c.status);
        QFile after(target);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), "previous content");
        // No half-written file is left beside it.
        EXPECT_EQ(QDir(path("landing")).entryList(QDir::Files), QStringList{"file.bin"});
    }
}

TEST_F(HttpClientTest, DownloadWithALimitStopsALongerBodyAndShowsEachChunk)
{
    // The 20 MB object, limited to exactly its size and to one byte less.
    for (const qint64 limit : {kFileSize, kFileSize - 1}) {
        SCOPED_TRACE(limit);
        const QString target = path("limited/file.bin");
        QDir().mkpath(path("limited"));
        // Without this, the file from the first pass would still be there in the second, and the
        // check for an empty directory would fail.
        QFile::remove(target);
        QCryptographicHash seen(QCryptographicHash::Sha256);
        qint64 seenBytes = 0;
        // Built anew in each pass because the call moves it away. onChunk refers to locals of this
        // pass, which outlive the awaited download.
        DownloadOptions options;
        options.maxBytes = limit;
        options.onChunk = [&](QByteArrayView chunk) {
            seen.addData(chunk);
            seenBytes += chunk.size();
        };
        // The limit is inclusive: a body of exactly maxBytes passes, while one byte less makes the
        // same body too long.
        if (limit == kFileSize) {
            EXPECT_EQ(awaitTask(http.download(server.url("/object"), target, std::move(options))).status,
                      200);
            EXPECT_EQ(seenBytes, kFileSize);
            EXPECT_EQ(seen.result(), patternHash(kFileSize));
            EXPECT_EQ(fileHash(target), patternHash(kFileSize));
        } else {
            EXPECT_THROW(awaitTask(http.download(server.url("/object"), target, std::move(options))),
                         ResponseTooLargeError);
            // Accepts a client that refuses on the declared length, with 0 bytes seen, as well as
            // one that stops midway. Bytes beyond the limit must not reach onChunk.
            EXPECT_LE(seenBytes, limit);
            // Nothing is written, not even a part.
            EXPECT_TRUE(QDir(path("limited")).entryList(QDir::Files).isEmpty());
        }
    }
}

TEST_F(HttpClientTest, RefusedUploadIsAnAnswerWithItsStatus)
{
    QBuffer body;
    body.setData(QByteArray(1000, 'x'));
    body.open(QIODevice::ReadOnly);
    const HttpResponse response = awaitTask(http.put(server.url("/upload-refused"), &body, body.size()));
    EXPECT_EQ(response.status, 403);
    EXPECT_EQ(response.body, "signature expired");
    // A source that cannot be opened gives no answer at all, so it is reported as an exception,
    // unlike the 403 above.
    EXPECT_THROW(awaitTask(http.putFile(server.url("/upload"), path("does-not-exist"))), LocalFileError);
}

TEST_F(HttpClientTest, DestroyedClientEndsEveryTaskStillWaiting)
{
    // Drops the result so that all three fit one list of Task<void>. The task is taken by value
    // and so lives in the coroutine's own frame; a reference would dangle after the call.
    const auto ignore = [](auto task) -> QCoro::Task<void> { co_await task; };
    QBuffer body;
    body.setData(QByteArray(1000, 'x'));
    body.open(QIODevice::ReadOnly);
    const QString target = path("never.bin");

    // Separate from the fixture's client, so it can be destroyed while its tasks wait. body and
    // target are declared earlier and outlive it.
    auto doomed = std::make_unique<HttpClient>();
    std::vector<std::pair<const char *, QCoro::Task<void>>> tasks;
    // The task starts at once and runs to its first wait. The 10 s timeout is far above the 2 s
    // the handler takes, so a timeout cannot be what ends it.
    tasks.emplace_back("request", ignore(doomed->get(server.url("/slow"), 10s)));
    tasks.emplace_back("download", ignore(doomed->download(server.url("/stalls"), target)));
    tasks.emplace_back("upload", ignore(doomed->put(server.url("/slow"), &body, body.size())));
    // Let the requests reach the server before the client goes.
    QElapsedTimer waited;
    waited.start();
    // The client needs the event loop to send anything, and no one else runs it here. The 5 s
    // bound keeps a lost request from hanging the test.
    while (server.requests().size() < 3 && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    doomed.reset();
    for (auto &[name, task] : tasks) {
        SCOPED_TRACE(name);
        try {
            awaitTask(std::move(task));
            // Reached only if the task finished normally. An exception of another type is not
            // caught here and fails the test as well.
            ADD_FAILURE() << "the task went on without its client";
        } catch (const NoAnswerError &e) {
            // The kind alone would also fit a dropped connection; the word in the detail shows
            // that the client's end was the cause.
            EXPECT_EQ(e.kind(), NoAnswerError::Kind::NetworkFailure);
            EXPECT_TRUE(e.detail().contains("closed")) << e.detail().toStdString();
        }
    }
    // The stalled download may already have received its first 10 bytes, yet nothing may appear
    // under the target's name.
    EXPECT_FALSE(QFile::exists(target));
}

} // namespace
