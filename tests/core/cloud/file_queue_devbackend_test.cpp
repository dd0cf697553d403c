// The file queue and its transfer client against the backend stand-in:
// every bucket kind lands at its object path with its content type, refusals
// and server failures are recorded and counted, a crashed transfer is resumed,
// a replaced file is sent again, and 20 MB travel with progress and without
// the file in memory.
#include "core/cloud/cloud_files.h"
#include "core/cloud/remote_paths.h"
#include "core/cloud/supabase_storage_service.h"

#include "core/database/database_test_support.h"
#include "devbackend/devbackend_fixture.h"
#include "support/await_task.h"
#include "support/fake_credential_store.h"
#include "transfer_support.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace std::chrono_literals;
using namespace devbackend_testing;
using namespace transfer_support;

namespace {

// Each test works on its own temporary folder, local database and office session. The queue under
// test (service) and the direct client (files) share one backend client, so a test can send a file
// through the first and read the stored object back through the second.
class FileQueueDevBackendTest : public DevBackendTest {
protected:
    void prepare() override
    {
        seedCompany("ACME", 1000);
        // BORO is the company whose path the refusal test writes to while signed in as ACME.
        seedCompany("BORO", 2000);
        // The office stores files of every bucket.
        signInOfficeOf("ACME");
        // This client is separate from api(), which keeps an access token of its own. Signing one
        // of them in does not change who the other one is.
        backend = std::make_shared<BackendClient>(QUrl(QString::fromStdString(api().env().url)),
                                                  QString::fromStdString(api().env().publishableKey), store);
        backend->setRequestTimeout(5s);
        awaitTask(signIn(backend, QString::fromStdString(officeEmail("ACME")), "office-pass-ACME", "ACME"));
        files = CloudFiles::forBackend(backend);
        service = newService();
    }

    // The arguments are taken by value because a coroutine outlives its first suspension: the
    // copies live in its frame, and the shared pointer keeps the client alive until the sign-in
    // ends.
    static QCoro::Task<void> signIn(std::shared_ptr<BackendClient> client, QString email, QString password,
                                    QString companyCode)
    {
        QJsonObject body;
        body.insert("email", email);
        body.insert("password", password);
        // The operator has no company, so for an empty code the key is left out of the body
        // instead of being sent as an empty text.
        if (!companyCode.isEmpty()) {
            body.insert("companyCode", companyCode);
        }
        const FunctionResponse provisioned = co_await client->invokeFunction("provision-user", body);
        // The password sign-in uses the authEmail that provision-user answers with, not the
        // address the caller gave, so the provisioning call has to come first.
        co_await client->signInWithPassword(provisioned.data.toObject().value("authEmail").toString(),
                                            password);
    }

    // Without an argument the queue uses the office's client. Whichever client it gets, it works
    // on the same database and documents folder, so a second service sees the rows of the first,
    // as after a restart of the program.
    std::shared_ptr<SupabaseStorageService> newService(std::shared_ptr<CloudFiles> with = {})
    {
        return std::make_shared<SupabaseStorageService>(db, with ? with : files, docs);
    }

    // Returns the absolute path. WriteOnly truncates, so writing the same name again replaces the
    // content, and the local QFile closes on return, so the bytes are on disk before the caller
    // queues the path.
    QString writeFile(const QString &relative, const QByteArray &bytes)
    {
        const QString path = docs + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // An enqueue may already have started a pass, so this first waits up to 20 seconds for that
    // one to end and then awaits one further pass of its own.
    void settle(SupabaseStorageService &queue)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !queue.isProcessing(); }, 20000));
        awaitTask(queue.processQueue());
    }

    QList<PendingUpload> queueRows() { return awaitTask(db->select(db->pendingUploads()).get()); }

    // The content type the object store answers a download with.
    std::string storedContentType(const QString &bucketId, const QString &path)
    {
        // The signed-in identity of api() decides whether a download URL is granted, so a caller
        // has to switch that token to read a bucket the office may not read. A status other than
        // 200 comes back as text, such as "status 403", and shows up in the failed comparison.
        const HttpResult answer =
            api().post("/functions/v1/vantoro-files",
                       QJsonObject{{"action", "download-url"}, {"bucket", bucketId}, {"path", path}});
        const HttpResult object = api().sendUrl("GET", answer.object().value("url").toString().toStdString());
        return object.status == 200 ? object.headers.find("Content-Type")->second
                                    : "status " + std::to_string(object.status);
    }

    // Declared first because docs and db are built from its path. Members are destroyed in reverse
    // order, so the folder is removed after the queue and the database have gone.
    QTemporaryDir dir;
    QString docs = dir.filePath("documents");
    std::shared_ptr<AppDatabase> db = std::make_shared<AppDatabase>(dir.filePath("vantoro.sqlite"));
    FakeCredentialStore store;
    std::shared_ptr<BackendClient> backend;
    std::shared_ptr<CloudFiles> files;
    std::shared_ptr<SupabaseStorageService> service;
};

// The content type comes from the extension of the remote path, not of the local file: a remote
// name ending in .pdf.gz is sent as application/gzip.
FileTransferRequest request(const QString &bucketId, const QString &local, const QString &remote,
                            const QString &companyCode = QStringLiteral("ACME"))
{
    return {bucketId, companyCode, mimeTypeForExtension(remotePathExtension(remote)), local, remote};
}

} // namespace

TEST_F(FileQueueDevBackendTest, EveryBucketKindLandsAtItsPathWithItsContentType)
{
    // The expected types are written out as literals, so the mapping from extension to content
    // type is checked here and not just repeated.
    const struct {
        QString bucket;
        QString remote;
        std::string contentType;
    } cases[] = {
        {bucket::signatures, signatureRemotePath("ACME", 12, true), "image/png"},
        {bucket::interventionPdfs, interventionPdfRemotePath("ACME", 12), "application/pdf"},
        {bucket::campaignKml, campaignKmlRemotePath("ACME", 31), "application/gzip"},
        {bucket::stationAnomalies, stationAnomalyPhotoRemotePath("ACME", 12, "A/1 b"), "image/jpeg"},
        {bucket::articlePhotos, articlePhotoRemotePath("ACME", "ART 1", "webp"), "image/webp"},
        {bucket::companyLogos, companyLogoRemotePath("ACME", "png"), "image/png"},
        {bucket::companyCertifications, companyCertificationRemotePath("ACME", "cert_77.jpg"), "image/jpeg"},
        {bucket::clientDocuments, clientDocumentRemotePath("ACME", 3, "1700_manual.pdf.gz"),
         "application/gzip"},
        {bucket::materialSafetySheets, materialSafetySheetRemotePath("ACME", "1700_sds.gz"),
         "application/gzip"},
    };
    for (const auto &c : cases) {
        // The content holds the object's own path, so two objects swapped on the way would show up
        // as different bytes in the download below.
        const QString local =
            writeFile("uploads/" + QFileInfo(c.remote).fileName(), c.remote.toUtf8() + " bytes");
        awaitTask(service->enqueueUpload(request(c.bucket, local, c.remote)));
    }
    settle(*service);
    EXPECT_TRUE(queueRows().isEmpty());
    // The slash and the space of the station code become underscores. A slash left in place would
    // add a folder level to the object path.
    EXPECT_EQ(stationAnomalyPhotoRemotePath("ACME", 12, "A/1 b"), "ACME/station-anomalies/12_A_1_b.jpg");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.remote.toStdString());
        EXPECT_TRUE(c.remote.startsWith("ACME/" + c.bucket + "/"));
        EXPECT_EQ(awaitTask(files->download(c.bucket, c.remote)), c.remote.toUtf8() + " bytes");
        EXPECT_EQ(storedContentType(c.bucket, c.remote), c.contentType);
    }

    // Problem-report logs go straight through the client; installers are the
    // operator's, under the platform's company code.
    awaitTask(
        files->uploadBytes(bucket::bugReports, "ACME/bug-reports/1.txt", "log", "text/plain; charset=utf-8"));
    {
        // Only the operator reads problem reports back.
        const std::string companyToken = api().accessToken();
        // storedContentType reads with the token of api(), so the office's token is set aside for
        // this one check and put back for those that follow.
        api().signInOperator();
        EXPECT_EQ(storedContentType(bucket::bugReports, "ACME/bug-reports/1.txt"),
                  "text/plain; charset=utf-8");
        api().setAccessToken(companyToken);
    }
    // The installer needs the operator's session, while backend stays signed in as the office. The
    // new queue shares the local table, which was found empty above, so no ACME row can go out
    // under the operator's name.
    auto operatorBackend =
        std::make_shared<BackendClient>(QUrl(QString::fromStdString(api().env().url)),
                                        QString::fromStdString(api().env().publishableKey), store);
    awaitTask(signIn(operatorBackend, QString::fromStdString(api().env().operatorEmail),
                     QString::fromStdString(api().env().operatorPassword), {}));
    const auto operatorQueue = newService(CloudFiles::forBackend(operatorBackend));
    const QString installer = writeFile("release_upload/Vantoro.msi", "installer");
    awaitTask(operatorQueue->enqueueUpload(
        request(bucket::appReleases, installer, appReleaseRemotePath("Vantoro.msi"), kPlatformCompanyCode)));
    settle(*operatorQueue);
    EXPECT_EQ(awaitTask(files->download(bucket::appReleases, "PLATFORM/app-releases/Vantoro.msi")),
              "installer");
    EXPECT_EQ(storedContentType(bucket::appReleases, "PLATFORM/app-releases/Vantoro.msi"),
              "application/x-msdownload");
    EXPECT_FALSE(QFile::exists(installer)) << "the scratch copy of an installer goes";
}

TEST_F(FileQueueDevBackendTest, RefusalsAndServerFailuresAreRecordedAndCrashedRowsResumed)
{
    const QString local = writeFile("signatures/1_client.png", "png");
    try {
        // This upload bypasses the queue so that the exception itself can be examined. openRead
        // captures the local path by value and hands over a newly opened device on every call;
        // size is the length of "png".
        CloudFiles::Upload upload;
        upload.bucket = bucket::signatures;
        upload.path = signatureRemotePath("BORO", 1, false);
        upload.size = 3;
        upload.openRead = [local] {
            auto file = std::make_unique<QFile>(local);
            file->open(QIODevice::ReadOnly);
            return std::unique_ptr<QIODevice>(std::move(file));
        };
        awaitTask(files->upload(upload));
        ADD_FAILURE() << "another company's path was accepted";
    } catch (const CloudFilesException &e) {
        EXPECT_EQ(e.error(), "forbidden");
        EXPECT_EQ(e.status(), 403);
    }
    // The same refusal through the queue does not reach the caller as an exception: it is kept in
    // the row's status and lastError.
    awaitTask(
        service->enqueueUpload(request(bucket::signatures, local, signatureRemotePath("BORO", 1, false))));
    settle(*service);
    QList<PendingUpload> rows = queueRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].status, PendingUploadStatus::failed);
    EXPECT_EQ(rows[0].lastError, "CloudFilesException(forbidden, 403)");
    // An SqlExpr without a condition matches the whole table, so rows[0] below is the row of the
    // next upload.
    awaitTask(db->deleteWhere(db->pendingUploads(), SqlExpr()));

    // Ten server failures park the row; the eleventh pass leaves it alone.
    api().injectFault({{"path", "/functions/v1/vantoro-files"}, {"status", 500}, {"count", 10}});
    const QString remote = signatureRemotePath("ACME", 1, false);
    awaitTask(service->enqueueUpload(request(bucket::signatures, local, remote)));
    // The loop settles one time fewer than kMaxAttempts; the pass started by the enqueue supplies
    // the remaining attempt, which brings retryCount to 10.
    for (int pass = 1; pass < SupabaseStorageService::kMaxAttempts; ++pass) {
        settle(*service);
    }
    rows = queueRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].retryCount, 10);
    EXPECT_EQ(rows[0].status, PendingUploadStatus::failed);
    // The ten injected failures are used up by now, so another attempt would succeed and remove
    // the row. That it is still there with a count of 10 shows that nothing was sent.
    settle(*service);
    EXPECT_EQ(queueRows().first().retryCount, 10);

    // A row a crash left "uploading" is sent by the first pass of the next run.
    PendingUploadsCompanion crashed;
    // The update writes just the fields set here, so the paths and bucket of the parked row stay.
    // A count of 2 puts it back below the limit.
    crashed.status = PendingUploadStatus::uploading;
    crashed.retryCount = 2;
    awaitTask(db->update(crashed, db->pendingUploads().id.equals(rows[0].id)));
    MessageCapture capture;
    const auto restarted = newService();
    // One direct pass instead of settle: it has to both put the interrupted row back in the queue
    // and send it.
    awaitTask(restarted->processQueue());
    EXPECT_TRUE(capture.lines().contains("[StorageQueue] ↺ 1 trasferimenti interrotti rimessi in coda."));
    EXPECT_TRUE(queueRows().isEmpty());
    EXPECT_EQ(awaitTask(files->download(bucket::signatures, remote)), "png");
}

TEST_F(FileQueueDevBackendTest, AReplacedFileWithTheSamePathIsUploadedAgain)
{
    const QString remote = signatureRemotePath("ACME", 8, true);
    const QString local = writeFile("signatures/8_technician.png", "first");
    awaitTask(service->enqueueUpload(request(bucket::signatures, local, remote)));
    settle(*service);
    // Local and remote path stay the same and only the bytes differ, so the queue must not take a
    // path it has sent before as done.
    writeFile("signatures/8_technician.png", "second");
    awaitTask(service->enqueueUpload(request(bucket::signatures, local, remote)));
    settle(*service);
    EXPECT_TRUE(queueRows().isEmpty());
    EXPECT_EQ(awaitTask(files->download(bucket::signatures, remote)), "second");
}

TEST_F(FileQueueDevBackendTest, TwentyMegabytesWithProgressAndFlatMemory)
{
    const QString local = docs + "/intervention_reports/big.pdf";
    QDir().mkpath(QFileInfo(local).absolutePath());
    ASSERT_TRUE(writePatternFile(local, kBigFileSize));
    const QString remote = interventionPdfRemotePath("ACME", 99);
    QList<double> fractions;
    // Listening starts before the enqueue, so the opening 0.0 is caught. The map is keyed by
    // remote path; a map without this path, such as the emptied one after the transfer, adds no
    // fraction.
    const Subscription progress =
        service->watchUploadProgress().listen([&](const SupabaseStorageService::ProgressMap &map) {
            if (map.contains(remote)) {
                fractions.append(map.value(remote));
            }
        });

    // Measuring starts after the big file has been written and is read before the hashes are
    // computed, so it covers the upload and the download but not the test's own work on the file.
    HeapHighWater heap;
    awaitTask(service->enqueueUpload(request(bucket::interventionPdfs, local, remote)));
    settle(*service);
    const QString copy = docs + "/intervention_reports/copy.pdf";
    awaitTask(files->downloadToFile(bucket::interventionPdfs, remote, copy));
    const qint64 growthKb = heap.growthKb();

    EXPECT_TRUE(queueRows().isEmpty());
    EXPECT_EQ(fileHash(copy), patternHash(kBigFileSize));
    EXPECT_LT(growthKb, kMaxGrowthKb) << "heap grew by " << growthKb << " kB";
    // At least ten values show that progress moved in steps between 0 and 1 and did not just jump
    // from start to end.
    ASSERT_GE(fractions.size(), 10);
    EXPECT_EQ(fractions.first(), 0.0);
    EXPECT_EQ(fractions.last(), 1.0);
    EXPECT_TRUE(service->uploadProgress().isEmpty());
}
