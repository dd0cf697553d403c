// Client documents and material safety sheets against the backend stand-in:
// the names and the two local files of an upload and the object it lands as,
// a client's and a technician's device receiving them (the technician only
// those marked visible), opening with its safety rules, deletion of the row
// with its files and stored object online and offline, and the watches with
// the client's read mark.
#include "core/cloud/cloud_sync_fixture.h"

#include "core/cloud/remote_paths.h"
#include "core/cloud/supabase_storage_service.h"
#include "core/company_lists/client_repository_impl.h"
#include "core/documents/client_document_repository_impl.h"
#include "core/documents/material_safety_sheet_repository_impl.h"
#include "core/utils/atomic_file.h"
#include "core/utils/document_file_support.h"
#include "core/utils/gzip_bytes.h"
#include "features/documents/data/document_opener.h"
#include "support/fake_url_launcher.h"
#include "sync_device.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

#include <zlib.h>

using namespace cloud_sync_testing;

namespace {

// The client and the technician that seedCompany("ACME", 1000) creates.
constexpr qint64 kClientId = 1002;

// The image is filled with one colour, since the tests care about its size and format and not
// about what it shows. The buffer writes straight into the returned array.
QByteArray pngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The signature is that of a real PNG, but no valid chunk follows it, so the file looks like a PNG
// and still can't be decoded.
QByteArray damagedPng()
{
    return QByteArrayLiteral("\x89PNG\r\n\x1a\n") + QByteArray(64, '\x07');
}

// Has a PDF's first and last marks but no objects between them, which is enough where bytes are
// only stored and compared. "contratto" gives 9 + 9 × 200 + 6 = 1815 bytes, and the repetition
// compresses well.
QByteArray pdfBytes(const char *text)
{
    return QByteArrayLiteral("%PDF-1.4\n") + QByteArray(text).repeated(200) + QByteArrayLiteral("\n%%EOF");
}

// A gzip member of `size` zero bytes, built in pieces: it inflates past any
// ceiling without being held inflated here.
QByteArray gzipOfZeros(qint64 size)
{
    z_stream stream{};
    // In zlib, 15 window bits stand for a 32 KiB window, and adding 16 asks for a gzip header and
    // trailer in place of the zlib ones.
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, 16 + 15, 9, Z_DEFAULT_STRATEGY), Z_OK);
    const QByteArray chunk(1 << 20, '\0');
    QByteArray out;
    char buffer[1 << 16];
    qint64 left = size;
    int flush = Z_NO_FLUSH;
    // Z_FINISH goes with the last piece only. For 1 MiB + 1 byte the first round takes 1048576
    // bytes and leaves 1, and the second takes that byte and finishes. A size of 0 finishes in the
    // first round with an empty member.
    while (flush != Z_FINISH) {
        const qint64 piece = std::min<qint64>(left, chunk.size());
        left -= piece;
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(chunk.data()));
        stream.avail_in = static_cast<uInt>(piece);
        // A completely filled buffer means that deflate may hold more output, so it is called
        // again with the same flush value. Moving on at that point would replace next_in before
        // its bytes were consumed, or cut off the end of the member.
        do {
            stream.next_out = reinterpret_cast<Bytef *>(buffer);
            stream.avail_out = sizeof buffer;
            deflate(&stream, flush);
            out.append(buffer, static_cast<qsizetype>(sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return out;
}

// A file that is missing or can't be opened reads as empty, so a comparison with expected content
// fails in the ordinary way.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Listens to the stream while the event loop runs and keeps the first value that is accepted;
// later ones don't replace it. On a timeout the result is empty. Callers that use EXPECT_TRUE test
// whether a value was found, so an accepted count of 0 passes too. The subscription is cancelled
// before returning, because its callback refers to locals of this function.
template <typename T>
std::optional<T> valueWhere(Stream<T> stream, const std::function<bool(const T &)> &accept,
                            int timeoutMs = 10000)
{
    std::optional<T> found;
    Subscription subscription = stream.listen([&](const T &next) {
        if (!found && accept(next)) {
            found = next;
        }
    });
    (void)QTest::qWaitFor([&] { return found.has_value(); }, timeoutMs);
    subscription.cancel();
    return found;
}

// Keeps the order of the rows, so comparing the result with a list of ids checks the sorting as
// well as the contents.
template <typename Row> QList<qint64> idsOf(const QList<Row> &rows)
{
    QList<qint64> ids;
    for (const Row &row : rows) {
        ids.append(row.id);
    }
    return ids;
}

SyncDevice::Account accountOf(const std::string &email, const std::string &password)
{
    return {kCompany, QString::fromStdString(email), QString::fromStdString(password)};
}

// The fixture itself plays the office's device. Other devices are opened by the tests that need
// them, each with its own database and folder, and meet the office only through the backend.
class DocumentsSyncTest : public CloudSyncFixture {
protected:
    // The base class comes first, since the database, client and service used here are its own.
    // Both repositories share one storage service and so one file queue, which lets a test drain
    // it with a single call. The client's row is written locally with the seeded id, so uploads
    // can refer to it without a pull.
    void prepare() override
    {
        CloudSyncFixture::prepare();
        files = CloudFiles::forBackend(client);
        storage = std::make_shared<SupabaseStorageService>(database, files, documents);
        clientDocuments = std::make_shared<ClientDocumentRepositoryImpl>(database, service, storage);
        sheets = std::make_shared<MaterialSafetySheetRepositoryImpl>(database, service, storage);
        awaitTask(database->insert(ClientsCompanion::insert(QStringLiteral("Cliente ACME"),
                                                            {.id = kClientId, .companyCode = kCompany})));
        signInOffice();
    }
    void TearDown() override
    {
        // Has to come first: a test may end offline, and the queues awaited below could not drain.
        goOnline();
        // The work the repositories started ends before the stand-in is reset.
        EXPECT_TRUE(waitUntil([&] {
            // A count of 1 means that only the fixture still holds the repository, so no task
            // started by it is running with a copy of the pointer.
            return clientDocuments.use_count() == 1 && sheets.use_count() == 1 && !storage->isProcessing() &&
                   queuedPushes().isEmpty();
        }));
    }

    // Returns uploads and deletions alike, in the order they were queued; the direction tells them
    // apart.
    QList<PendingUpload> queueRows()
    {
        const PendingUploadsTable t;
        return awaitTask(database->select(t).orderBy({t.id.asc()}).get());
    }
    // Reads the office's own database, so an empty result says nothing about the row in the cloud.
    std::optional<ClientDocument> localDocument(qint64 id)
    {
        const ClientDocumentsTable t;
        return awaitTask(database->select(t).where(t.id.equals(id)).getSingleOrNull());
    }
    // The total since logging began, including calls made while a test sets itself up. Callers
    // therefore compare two readings.
    int fileFunctionCalls() { return loggedRequests("POST", "/functions/v1/vantoro-files"); }
    // Stops the rows as well as the files. Blocking the functions path alone still lets row pushes
    // through, which the upload test relies on.
    void goOfflineEverywhere()
    {
        goOffline("/rest/v1/*");
        goOffline("/functions/v1/*");
    }
    // The same document gives matching paths under different folders, which is how a file is
    // looked for on another device. The extension follows the file type given, not the ending of
    // the remote path.
    QString cachePathOf(const DocumentFile &file, const QString &documentsDir)
    {
        return documentLocalCachePath(documentsDir, file.cacheFolder, file.fileType, file.remotePath);
    }

    // The name keeps devices of one test apart: "client" gives client.sqlite and client-documents
    // under the test's folder. The device comes back with its database open and its account signed
    // in, but with nothing pulled yet.
    std::unique_ptr<SyncDevice> openDevice(const QString &name, const SyncDevice::Account &account)
    {
        auto device = std::make_unique<SyncDevice>(
            dir.filePath(name + ".sqlite"), QUrl(QString::fromStdString(api().env().url)),
            QString::fromStdString(api().env().publishableKey), dir.filePath(name + "-documents"));
        // Keeps a request that gets no answer from holding up the test for longer than five
        // seconds.
        device->backend().setRequestTimeout(std::chrono::seconds(5));
        EXPECT_EQ(awaitTask(device->open()), AppDatabase::schemaVersion);
        awaitTask(device->signIn(account));
        return device;
    }
    // The repository of a device; the device outlives it.
    static std::shared_ptr<ClientDocumentRepositoryImpl> repositoryOf(SyncDevice &device)
    {
        // An aliasing pointer with an empty owner: it points at the device's service but doesn't
        // keep it alive. A repository must therefore be declared after its device, so that it is
        // destroyed first.
        const std::shared_ptr<CloudSyncService> sync(std::shared_ptr<void>(), &device.sync());
        return std::make_shared<ClientDocumentRepositoryImpl>(device.database(), sync, device.fileQueue());
    }

    QString documents = dir.filePath(QStringLiteral("documents"));
    std::shared_ptr<CloudFiles> files;
    std::shared_ptr<SupabaseStorageService> storage;
    std::shared_ptr<ClientDocumentRepositoryImpl> clientDocuments;
    std::shared_ptr<MaterialSafetySheetRepositoryImpl> sheets;
};

} // namespace

TEST_F(DocumentsSyncTest, UploadsAreNamedStoredAndReachTheClientAndTheTechnician)
{
    // The form of the copy that is sent. It decides the extension of the remote path and how the
    // copy is compared with the picked bytes.
    enum class Sent { gzip, jpeg, unchanged };
    struct Case {
        const char *what;
        bool sheet;
        QString fileName;
        QString fileType;
        QByteArray bytes;
        // After "<ms>_".
        QString baseName;
        // The cached copy's name after "<ms>_": one extension, the stored type.
        QString cachedName;
        QString storedType;
        Sent sent;
        bool visibleToTechnician;
    };
    // Every character that is replaced gives one underscore, and neighbours are not merged: the
    // blank and the bracket in "2024 (firmato)" become two, and so do the blank and the accented
    // letter in "Relazione è". The row itself keeps the file name as picked.
    const Case cases[] = {
        {"a PDF with blanks and brackets", false, "Contratto 2024 (firmato).pdf", "pdf",
         pdfBytes("contratto"), "Contratto_2024__firmato_.pdf", "Contratto_2024__firmato_.pdf", "pdf",
         Sent::gzip, true},
        {"a PNG is sent as a JPEG", false, "planimetria.png", "png", pngBytes(1600, 900), "planimetria.png",
         "planimetria.png", "png", Sent::jpeg, true},
        {"a damaged PNG is sent unchanged", false, "rotta.png", "png", damagedPng(), "rotta.png", "rotta.png",
         "png", Sent::unchanged, true},
        {"an upper-case type is stored in lower case", true, "Scheda.PDF", "PDF", pdfBytes("scheda"),
         "Scheda.PDF", "Scheda.pdf", "pdf", Sent::gzip, false},
        {"a letter outside A-Z is replaced in the names only", false, QString::fromUtf8("Relazione è.pdf"),
         "pdf", pdfBytes("relazione"), "Relazione__.pdf", "Relazione__.pdf", "pdf", Sent::gzip, false},
    };
    struct Uploaded {
        DocumentFile file;
        QByteArray cached;
        QByteArray sent;
        bool toTechnician = false;
    };
    QList<Uploaded> uploaded;
    // The file store waits until every upload has been looked at.
    goOffline("/functions/v1/*");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The clock's milliseconds begin the stored names, so each upload gets a different prefix.
        // The clock isn't advanced again within the round, and the expected names can be built
        // from the same reading.
        clock.advanceSecs(1);
        const QString base = QString::number(clock.nowMs()) + QLatin1Char('_') + c.baseName;
        DocumentFile file;
        // Sheets live in a table of their own, without the flags for visibility and reading. Both
        // kinds of row are reduced to a DocumentFile, so the checks on paths and queue below serve
        // both.
        if (c.sheet) {
            const qint64 id = awaitTask(sheets->upload(c.bytes, kCompany, c.fileName, c.fileType, "Scheda"));
            const CompanyMaterialSafetySheetsTable t;
            const auto row = awaitTask(database->select(t).where(t.id.equals(id)).getSingle());
            EXPECT_EQ(row.fileName, c.fileName);
            EXPECT_EQ(row.fileType, c.storedType);
            file = documentFileOf(row);
        } else {
            const qint64 id = awaitTask(clientDocuments->upload(
                c.bytes, kClientId, kCompany, c.fileName, c.fileType, "Documento", c.visibleToTechnician));
            const std::optional<ClientDocument> row = localDocument(id);
            ASSERT_TRUE(row);
            EXPECT_EQ(row->fileName, c.fileName);
            EXPECT_EQ(row->fileType, c.storedType);
            EXPECT_EQ(row->visibleToTechnician, c.visibleToTechnician);
            EXPECT_FALSE(row->isReadByClient);
            file = documentFileOf(*row);
        }
        // An image goes out under "jpg" even when it could not be converted, so the damaged PNG
        // also lands at a path ending in ".png.jpg".
        const QString extension = c.sent == Sent::gzip ? "gz" : "jpg";
        EXPECT_EQ(file.remotePath, file.folder + base + "." + extension);
        // The picked file unchanged in the cache, the copy to send in the
        // scratch folder, and the queued upload with its content type.
        const QString cachePath =
            documents + "/" + file.cacheFolder + "/" + QString::number(clock.nowMs()) + "_" + c.cachedName;
        // The expected path is put together by hand, so this also tests the helper that the later
        // checks use. "Scheda.PDF" shows the difference between the names: the remote one ends in
        // "Scheda.PDF.gz", the cached one in "Scheda.pdf".
        EXPECT_EQ(cachePathOf(file, documents), cachePath);
        EXPECT_EQ(readFile(cachePath), c.bytes);
        const QByteArray copy = readFile(documents + "/" + file.scratchFolder + "/" + base + "." + extension);
        switch (c.sent) {
        case Sent::gzip:
            // Compared after inflating, since the compressed bytes depend on the compressor and
            // its settings.
            EXPECT_EQ(decompressGzipBytes(copy), c.bytes);
            break;
        case Sent::jpeg:
            // FF D8 opens every JPEG. The picture was also scaled down in proportion: 1024 / 1600
            // is 0.64, and 900 × 0.64 is 576.
            EXPECT_TRUE(copy.startsWith("\xFF\xD8"));
            EXPECT_EQ(QImage::fromData(copy).size(), QSize(1024, 576));
            break;
        case Sent::unchanged:
            EXPECT_EQ(copy, c.bytes);
            break;
        }
        const QList<PendingUpload> rows = queueRows();
        const auto it = std::find_if(rows.begin(), rows.end(), [&](const PendingUpload &row) {
            return row.remotePath == file.remotePath;
        });
        ASSERT_NE(it, rows.end());
        // The type is that of the copy sent, not of the file picked: a PDF is queued with the type
        // for "gz", and both PNGs with the one for "jpg".
        EXPECT_EQ(it->contentType, mimeTypeForExtension(extension));
        // Sheets have no visibility mark and are expected on the technician's device in every
        // case.
        uploaded.append({file, c.bytes, copy, c.sheet || c.visibleToTechnician});
    }

    // The objects land at their paths with their content types.
    goOnline();
    // The uploads held back so far are still in the queue and go out now. Without this the devices
    // below would find rows but no objects.
    ASSERT_TRUE(sendQueuedFiles(*storage));
    for (const Uploaded &u : uploaded) {
        SCOPED_TRACE(u.file.remotePath.toStdString());
        const StoredObject object = storedObject(u.file.bucket, u.file.remotePath);
        EXPECT_EQ(object.status, 200);
        EXPECT_EQ(object.bytes, u.sent);
        EXPECT_EQ(QString::fromStdString(object.contentType),
                  mimeTypeForExtension(remotePathExtension(u.file.remotePath)));
    }
    // A row push sent while the file requests were dropped can lose its
    // connection too (it never reaches the stand-in) and then waits in the
    // queue for the next periodic sync: the queue is replayed here before the
    // devices pull.
    awaitTask(service->processPushQueue(database));
    // A row still waiting here would be missing from the devices' pull, and their counts would be
    // wrong for a reason that has nothing to do with visibility.
    ASSERT_TRUE(waitUntil([&] { return queuedPushes().isEmpty(); }));

    // A client's and a technician's device pull the rows and find the files
    // at the same cache paths: the PDF bytes, and a photo as the JPEG sent.
    // The technician's device never receives a document hidden from it, and
    // the file store does not give it the object either.
    const auto clientDevice =
        openDevice("client", accountOf(devbackend_testing::clientEmail("ACME"), "client-pass-ACME"));
    const auto technicianDevice = openDevice(
        "technician", accountOf(devbackend_testing::technicianEmail("ACME"), "technician-pass-ACME"));
    for (SyncDevice *device : {clientDevice.get(), technicianDevice.get()}) {
        const bool technician = device == technicianDevice.get();
        SCOPED_TRACE(technician ? "technician" : "client");
        // The rows come first and the device's file queue is worked off after them; only then are
        // its files looked at.
        awaitTask(device->runSync());
        ASSERT_TRUE(sendQueuedFiles(*device->fileQueue()));
        const QString deviceDocuments = device->fileQueue()->documentsDir();
        for (const Uploaded &u : uploaded) {
            SCOPED_TRACE(u.file.remotePath.toStdString());
            const QString path = cachePathOf(u.file, deviceDocuments);
            // The devices have different root folders, so only the part below the root can be
            // compared.
            EXPECT_EQ(QDir(deviceDocuments).relativeFilePath(path),
                      QDir(documents).relativeFilePath(cachePathOf(u.file, documents)));
            // A gzip is unpacked on arrival, so the other device ends up with the picked bytes. A
            // picture stays as it was sent: planimetria.png is 1600 × 900 in the office's cache,
            // but the file of that name on the other devices holds the JPEG of 1024 × 576.
            const QByteArray expected = u.file.remotePath.endsWith(".gz") ? u.cached : u.sent;
            if (technician && !u.toTechnician) {
                EXPECT_FALSE(QFile::exists(path));
                const std::shared_ptr<BackendClient> backend(std::shared_ptr<void>(), &device->backend());
                // A missing file alone could simply mean that no row asked for it. Asking for the
                // object directly shows that the backend refuses it too, and the status must be
                // 403 and not, say, a 404 for a wrong path.
                try {
                    (void)awaitTask(
                        CloudFiles::forBackend(backend)->downloadUrl(u.file.bucket, u.file.remotePath));
                    ADD_FAILURE() << "the technician fetched a hidden document";
                } catch (const CloudFilesException &e) {
                    EXPECT_EQ(e.status(), 403);
                }
            } else {
                EXPECT_EQ(readFile(path), expected);
            }
        }
        const ClientDocumentsTable t;
        const int rows = static_cast<int>(awaitTask(device->database()->select(t).get()).size());
        // Four of the five uploads are client documents, and the one with the accented name is
        // hidden from technicians. The sheet is in another table and doesn't count.
        EXPECT_EQ(rows, technician ? 3 : 4);
    }
}

TEST_F(DocumentsSyncTest, OpeningUsesTheCacheOrOneDownloadAndRefusesWhatItMustNot)
{
    FakeUrlLauncher launcher;
    const QByteArray picked = pdfBytes("piano");
    const qint64 id =
        awaitTask(clientDocuments->upload(picked, kClientId, kCompany, "Piano.pdf", "pdf", "Piano", false));
    // The object has to be in the cloud before the cases run, because one of them removes the
    // cached copy and downloads it again.
    ASSERT_TRUE(sendQueuedFiles(*storage));
    const DocumentFile file = documentFileOf(*localDocument(id));
    const QString cachePath = cachePathOf(file, documents);
    // Two stored copies that must never land: a damaged gzip, and one that
    // inflates past the ceiling of a document (1 MiB here).
    constexpr qint64 kCeiling = 1 << 20;
    // Each variant is a copy of the uploaded document with one or two fields changed, so a case
    // fails or succeeds because of that change alone. A different remote path also gives it a
    // different place in the cache.
    DocumentFile corrupt = file;
    corrupt.remotePath = clientDocumentRemotePath(kCompany, kClientId, "1_rotto.pdf.gz");
    awaitTask(
        files->uploadBytes(corrupt.bucket, corrupt.remotePath, "not a gzip stream", "application/gzip"));
    DocumentFile oversized = file;
    oversized.remotePath = clientDocumentRemotePath(kCompany, kClientId, "2_enorme.pdf.gz");
    // One byte over the limit, 1048577 in all, so that the limit itself is tested and not just
    // some huge size.
    awaitTask(files->uploadBytes(oversized.bucket, oversized.remotePath, gzipOfZeros(kCeiling + 1),
                                 "application/gzip"));
    DocumentFile photo = file;
    photo.fileType = QStringLiteral("png");
    DocumentFile program = file;
    program.fileType = QStringLiteral("exe");
    DocumentFile otherClient = file;
    // Only the path names client 9999; the folder is still that of client 1002. The mismatch can
    // be seen without asking the backend, hence the 0 fetches expected below.
    otherClient.remotePath = clientDocumentRemotePath(kCompany, 9999, "3_altro.pdf.gz");
    // Never stored: the file function has no such object.
    DocumentFile missing = file;
    missing.remotePath = clientDocumentRemotePath(kCompany, kClientId, "4_assente.pdf.gz");
    // Another company's folder, as a row from the backend might name it: the
    // file function refuses it.
    DocumentFile foreign = file;
    // Folder and path are changed together so that they agree. The document gets past the local
    // comparison, and the refusal has to come from the file function, which is why one fetch is
    // expected.
    foreign.folder = QStringLiteral("ALTRA/client-documents/%1/").arg(kClientId);
    foreign.remotePath = clientDocumentRemotePath(QStringLiteral("ALTRA"), kClientId, "5_estraneo.pdf.gz");

    struct Case {
        const char *what;
        DocumentFile file;
        bool cached;
        bool offline;
        bool systemAccepts;
        DocumentOpenResult expected;
        // Calls of the file function the opening makes (-1: not counted).
        int fetches;
        // The file opened and left in the cache (else nothing is opened or
        // written, unless the system refused it).
        bool landed;
    };
    // Several cases end in the same result, openFailed, and the number of fetches tells where: 0
    // means it was refused before the download, 1 that the downloaded bytes were rejected.
    const Case cases[] = {
        {"cached", file, true, false, true, DocumentOpenResult::opened, 0, true},
        {"not cached", file, false, false, true, DocumentOpenResult::opened, 1, true},
        {"not cached and offline", file, false, true, true, DocumentOpenResult::notOffline, -1, false},
        // A PDF the system cannot open is left to the program's own view.
        {"a PDF refused by the system", file, true, false, false, DocumentOpenResult::viewInProgram, 0, true},
        {"a photo refused by the system", photo, true, false, false, DocumentOpenResult::openFailed, 0, true},
        {"a type the program does not open", program, false, false, true, DocumentOpenResult::openFailed, 0,
         false},
        {"another client's folder", otherClient, false, false, true, DocumentOpenResult::openFailed, 0,
         false},
        {"a damaged gzip", corrupt, false, false, true, DocumentOpenResult::openFailed, 1, false},
        {"a gzip past the ceiling", oversized, false, false, true, DocumentOpenResult::openFailed, 1, false},
        // A failed download says what failed, by the failure's code.
        {"a stored copy missing", missing, false, false, true, DocumentOpenResult::missingInCloud, 1, false},
        {"a download refused", foreign, false, false, true, DocumentOpenResult::downloadRefused, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = cachePathOf(c.file, documents);
        // Each case sets up its own cache, since several share one path and an earlier case may
        // have left the file there or taken it away.
        if (c.cached) {
            awaitTask(writeFileAtomically(path, picked));
        } else {
            QFile::remove(path);
        }
        if (c.offline) {
            goOffline("/functions/v1/*");
        }
        launcher.opened.clear();
        launcher.answer = c.systemAccepts;
        // Read after the setup, whose uploads also called the file function, so the difference
        // below belongs to the opening alone.
        const int callsBefore = fileFunctionCalls();

        const DocumentOpenResult result = awaitTask(openDocumentFile(files, c.file, documents, kCeiling));
        // Done before the checks and in every round, so that an offline case can't affect the next
        // one.
        goOnline();

        EXPECT_EQ(result, c.expected);
        if (c.fetches >= 0) {
            EXPECT_EQ(fileFunctionCalls() - callsBefore, c.fetches);
        }
        // The launcher notes the address even when it answers no. A refusal by the system
        // therefore still expects the call and the file, and only the result differs.
        if (c.landed) {
            EXPECT_EQ(launcher.opened, QList<QUrl>{QUrl::fromLocalFile(path)});
            EXPECT_EQ(readFile(path), picked);
        } else {
            EXPECT_TRUE(launcher.opened.isEmpty());
            EXPECT_FALSE(QFile::exists(path));
        }
        // No partial download is left behind.
        const QStringList leftovers = QDir(documents + "/" + file.cacheFolder)
                                          .entryList(QDir::Files | QDir::Hidden, QDir::Name)
                                          .filter(QStringLiteral(".download"));
        EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(", ").toStdString();
    }
    EXPECT_EQ(cachePathOf(file, documents), cachePath);
}

TEST_F(DocumentsSyncTest, ADeletionRemovesTheRowItsFilesAndTheStoredObjectAlsoAfterReconnecting)
{
    // The second round works on the same database. Its counts of exactly two hold because the
    // first round ends with all queues empty.
    for (const bool offline : {false, true}) {
        SCOPED_TRACE(offline ? "offline" : "online");
        // One document already in the cloud, and (offline) one whose upload
        // still waits in the queue.
        const qint64 sent =
            awaitTask(clientDocuments->upload(pdfBytes("a"), kClientId, kCompany, "A.pdf", "pdf", "A", true));
        // Both the object and the row must have arrived before the removal. Otherwise their
        // absence at the end would prove nothing.
        ASSERT_TRUE(sendQueuedFiles(*storage));
        ASSERT_TRUE(waitUntil([&] { return !cloudRow("client_documents", sent).isEmpty(); }));
        QList<qint64> ids{sent};
        if (offline) {
            goOfflineEverywhere();
            ids.append(awaitTask(
                clientDocuments->upload(pngBytes(40, 30), kClientId, kCompany, "B.png", "png", "B", false)));
            // Lets the upload attempt come to its end, so that the removal meets a document whose
            // upload is waiting and not one in the middle of being sent.
            ASSERT_TRUE(waitUntil([&] { return !storage->isProcessing(); }));
        }
        QList<DocumentFile> removed;
        for (const qint64 id : ids) {
            // Taken before the removal, because the paths can't be worked out once the row is
            // gone.
            removed.append(documentFileOf(*localDocument(id)));
            awaitTask(clientDocuments->remove(id));
        }

        for (const DocumentFile &file : removed) {
            EXPECT_FALSE(QFile::exists(cachePathOf(file, documents)));
            EXPECT_FALSE(
                QFile::exists(documentUploadCopyPath(documents, file.scratchFolder, file.remotePath)));
        }
        for (const qint64 id : ids) {
            EXPECT_FALSE(localDocument(id));
        }
        // No upload may be left over: the second document's waiting upload has to disappear along
        // with it, or the file would be sent after its deletion. Online the queue may already be
        // empty here.
        for (const PendingUpload &row : queueRows()) {
            EXPECT_EQ(row.direction, PendingUploadDirection::deletion) << row.remotePath.toStdString();
        }
        if (offline) {
            // One deletion is for the document in the cloud and one for the document that was
            // never sent; both are queued.
            EXPECT_EQ(queueRows().size(), 2) << "both object deletions wait";
            EXPECT_EQ(queuedDeletions().size(), 2) << "both cloud rows wait";
            goOnline();
            ASSERT_TRUE(sendQueuedFiles(*storage));
            awaitTask(service->processDeletionQueue(database));
        }
        // The file queue must be empty at this point, while the deletions of rows are given time
        // to finish.
        EXPECT_TRUE(queueRows().isEmpty());
        EXPECT_TRUE(waitUntil([&] { return queuedDeletions().isEmpty(); }));
        for (int i = 0; i < ids.size(); ++i) {
            EXPECT_TRUE(waitUntil([&] { return cloudRow("client_documents", ids[i]).isEmpty(); }));
            EXPECT_EQ(storedObject(removed[i].bucket, removed[i].remotePath).status, 404);
        }
    }

    // A document already deleted elsewhere: nothing here, nothing sent.
    const int deletesBefore = loggedRequests("DELETE", "/rest/v1/client_documents");
    const int callsBefore = fileFunctionCalls();
    // No row has this id. The call must also finish normally, since an exception would fail the
    // test.
    awaitTask(clientDocuments->remove(4242));
    EXPECT_EQ(loggedRequests("DELETE", "/rest/v1/client_documents"), deletesBefore);
    EXPECT_EQ(fileFunctionCalls(), callsBefore);
    EXPECT_TRUE(queueRows().isEmpty());
    EXPECT_TRUE(queuedDeletions().isEmpty());
}

TEST_F(DocumentsSyncTest, SheetsAreDeletedWithTheirObject)
{
    const qint64 id = awaitTask(sheets->upload(pdfBytes("sds"), kCompany, "sds.pdf", "pdf", "Esca"));
    ASSERT_TRUE(sendQueuedFiles(*storage));
    const CompanyMaterialSafetySheetsTable t;
    const DocumentFile file =
        documentFileOf(awaitTask(database->select(t).where(t.id.equals(id)).getSingle()));
    ASSERT_EQ(storedObject(file.bucket, file.remotePath).status, 200);
    // The upload returns before the row is sure to be in the cloud, so the test waits for it;
    // deleting earlier would leave the last check without meaning.
    ASSERT_TRUE(waitUntil([&] { return !cloudRow("company_material_safety_sheets", id).isEmpty(); }));

    awaitTask(sheets->remove(id));
    // The test stored a single sheet, so the whole table has to be empty.
    EXPECT_TRUE(awaitTask(database->select(t).get()).isEmpty());
    EXPECT_FALSE(QFile::exists(cachePathOf(file, documents)));
    EXPECT_FALSE(QFile::exists(documentUploadCopyPath(documents, file.scratchFolder, file.remotePath)));
    EXPECT_EQ(storedObject(file.bucket, file.remotePath).status, 404);
    EXPECT_TRUE(waitUntil([&] { return cloudRow("company_material_safety_sheets", id).isEmpty(); }));
}

TEST_F(DocumentsSyncTest, TheWatchesFollowWritesAndPullsAndTheClientsReadMarkReachesTheCloud)
{
    // Accepts whatever comes first, which shows that the watch reports 0 at once and doesn't wait
    // for a first document.
    EXPECT_EQ(valueWhere<int>(clientDocuments->watchUnreadCount(kClientId), [](int) { return true; }), 0);
    QList<qint64> ids;
    for (const bool visible : {true, false, true}) {
        // A minute between uploads gives each a distinct time, so that newest first has exactly
        // one right answer.
        clock.advanceSecs(60);
        ids.append(awaitTask(
            clientDocuments->upload(pdfBytes("d"), kClientId, kCompany, "d.pdf", "pdf", "D", visible)));
    }
    const QList<qint64> newestFirst{ids[2], ids[1], ids[0]};
    // The returned check keeps its own copy of the list, since the argument is often a temporary
    // that is gone by the time the stream delivers.
    const auto listIs = [](const QList<qint64> &expected) {
        return [expected](const QList<ClientDocument> &rows) { return idsOf(rows) == expected; };
    };
    EXPECT_TRUE(
        valueWhere<QList<ClientDocument>>(clientDocuments->watchForClient(kClientId), listIs(newestFirst)));
    EXPECT_TRUE(valueWhere<QList<ClientDocument>>(clientDocuments->watchVisibleToTechnician(kClientId),
                                                  listIs({ids[2], ids[0]})));
    // All three count as unread, including the one hidden from technicians: the mark belongs to
    // the client.
    EXPECT_TRUE(valueWhere<int>(clientDocuments->watchUnreadCount(kClientId), [](int n) { return n == 3; }));
    EXPECT_TRUE(
        valueWhere<int>(clientDocuments->watchUnreadCount(kClientId + 1), [](int n) { return n == 0; }));
    // The document takes its place in the middle, by its upload time. Changing its visibility
    // doesn't move it to the top.
    awaitTask(clientDocuments->setVisibleToTechnician(ids[1], true));
    EXPECT_TRUE(valueWhere<QList<ClientDocument>>(clientDocuments->watchVisibleToTechnician(kClientId),
                                                  listIs(newestFirst)));
    // Sheets: the company's, newest first.
    clock.advanceSecs(60);
    const qint64 olderSheet = awaitTask(sheets->upload(pdfBytes("s1"), kCompany, "s1.pdf", "pdf", "S1"));
    clock.advanceSecs(60);
    const qint64 newerSheet = awaitTask(sheets->upload(pdfBytes("s2"), kCompany, "s2.pdf", "pdf", "S2"));
    EXPECT_TRUE(valueWhere<QList<CompanyMaterialSafetySheet>>(
        sheets->watchAll(kCompany), [&](const QList<CompanyMaterialSafetySheet> &rows) {
            return idsOf(rows) == QList<qint64>{newerSheet, olderSheet};
        }));
    EXPECT_TRUE(valueWhere<QList<CompanyMaterialSafetySheet>>(
        sheets->watchAll("BORO"),
        [](const QList<CompanyMaterialSafetySheet> &rows) { return rows.isEmpty(); }));
    ASSERT_TRUE(sendQueuedFiles(*storage));
    ASSERT_TRUE(waitUntil([&] { return queuedPushes().isEmpty(); }));

    // The client's device: its list fills on the pull; its read mark reaches
    // the cloud under the client's policy, and the office's count follows
    // after its own pull.
    const auto clientDevice =
        openDevice("client", accountOf(devbackend_testing::clientEmail("ACME"), "client-pass-ACME"));
    // Declared after the device, because it holds a pointer to the device's service that doesn't
    // own it.
    const auto portal = repositoryOf(*clientDevice);
    // Empty until the first delivery, which tells a watch that has not answered yet from one that
    // has delivered an empty list.
    std::optional<QList<ClientDocument>> seen;
    Subscription watching =
        portal->watchForClient(kClientId).listen([&](const QList<ClientDocument> &rows) { seen = rows; });
    ASSERT_TRUE(waitUntil([&] { return seen.has_value(); }));
    EXPECT_TRUE(seen->isEmpty());
    // The watch was opened before this pull, so the rows must reach a listener that is already
    // there and not just a new query.
    awaitTask(clientDevice->runSync());
    EXPECT_TRUE(waitUntil([&] { return idsOf(*seen) == newestFirst; }));
    watching.cancel();

    awaitTask(portal->markAsRead(ids[0]));
    EXPECT_TRUE(valueWhere<int>(portal->watchUnreadCount(kClientId), [](int n) { return n == 2; }));
    EXPECT_TRUE(waitUntil([&] {
        // The push is started again on each attempt, so the check doesn't depend on the first one
        // getting through.
        awaitTask(clientDevice->runPushQueue());
        return cloudRow("client_documents", ids[0]).value("is_read_by_client").toBool();
    }));
    // The push of the read mark must leave the other columns as they were.
    EXPECT_EQ(cloudRow("client_documents", ids[0]).value("title").toString(), "D");
    awaitTask(service->fullInitialSync(database, kCompany));
    EXPECT_TRUE(valueWhere<int>(clientDocuments->watchUnreadCount(kClientId), [](int n) { return n == 2; }));
    // A task still holding the repository could use the device's service after the device is
    // destroyed at the end of the test.
    EXPECT_TRUE(waitUntil([&] { return portal.use_count() == 1; }));
}

TEST_F(DocumentsSyncTest, DeletingAClientDeletesItsDocumentsWithTheirFiles)
{
    const qint64 id =
        awaitTask(clientDocuments->upload(pdfBytes("c"), kClientId, kCompany, "C.pdf", "pdf", "C", false));
    ASSERT_TRUE(sendQueuedFiles(*storage));
    const DocumentFile file = documentFileOf(*localDocument(id));
    ASSERT_EQ(storedObject(file.bucket, file.remotePath).status, 200);
    ASSERT_TRUE(waitUntil([&] { return queuedPushes().isEmpty(); }));

    // It is given the document repository because the client's documents have files and stored
    // objects that must go as well, not only rows.
    const auto clients = std::make_shared<ClientRepositoryImpl>(database, service, clientDocuments);
    awaitTask(clients->remove(kClientId));
    EXPECT_FALSE(localDocument(id));
    EXPECT_FALSE(QFile::exists(cachePathOf(file, documents)));
    EXPECT_EQ(storedObject(file.bucket, file.remotePath).status, 404);
    EXPECT_TRUE(waitUntil([&] { return cloudRow("client_documents", id).isEmpty(); }));
    // TearDown waits for the fixture's own repositories and doesn't know this one, so the test
    // waits for it here.
    EXPECT_TRUE(waitUntil([&] { return clients.use_count() == 1; }));
}

TEST_F(DocumentsSyncTest, HidingOrDeletingADocumentReachesTheTechnicianAndTheClientAfterTheirPull)
{
    // Two documents of the client shown to technicians, already on both
    // devices with their files.
    QList<qint64> ids;
    for (const char *title : {"Piano", "Contratto"}) {
        clock.advanceSecs(60);
        ids.append(awaitTask(
            clientDocuments->upload(pdfBytes(title), kClientId, kCompany, "d.pdf", "pdf", title, true)));
    }
    const qint64 hidden = ids[0];
    const qint64 deleted = ids[1];
    // The row is read now because the path of the file on the technician's device is needed after
    // the document has been hidden.
    const DocumentFile hiddenFile = documentFileOf(*localDocument(hidden));
    ASSERT_TRUE(sendQueuedFiles(*storage));
    ASSERT_TRUE(waitUntil([&] { return queuedPushes().isEmpty(); }));
    const auto technicianDevice = openDevice(
        "technician", accountOf(devbackend_testing::technicianEmail("ACME"), "technician-pass-ACME"));
    const auto clientDevice =
        openDevice("client", accountOf(devbackend_testing::clientEmail("ACME"), "client-pass-ACME"));
    const auto site = repositoryOf(*technicianDevice);
    const auto portal = repositoryOf(*clientDevice);
    // Both devices must hold the rows and files before the office changes anything, so that their
    // absence later is a removal and not something that never arrived.
    for (SyncDevice *device : {technicianDevice.get(), clientDevice.get()}) {
        awaitTask(device->runSync());
        ASSERT_TRUE(sendQueuedFiles(*device->fileQueue()));
    }
    const auto listIs = [](const QList<qint64> &expected) {
        return [expected](const QList<ClientDocument> &rows) { return idsOf(rows) == expected; };
    };
    const QList<qint64> newestFirst{deleted, hidden};
    ASSERT_TRUE(
        valueWhere<QList<ClientDocument>>(site->watchVisibleToTechnician(kClientId), listIs(newestFirst)));
    const QString onTechnician = cachePathOf(hiddenFile, technicianDevice->fileQueue()->documentsDir());
    ASSERT_TRUE(QFile::exists(onTechnician));

    // The office hides one and deletes the other.
    awaitTask(clientDocuments->setVisibleToTechnician(hidden, false));
    awaitTask(clientDocuments->remove(deleted));
    // Hiding travels through the push queue and deleting through the deletion queue. Both have to
    // reach the cloud before the devices pull, or they would fetch the old state.
    ASSERT_TRUE(waitUntil([&] {
        return queuedPushes().isEmpty() && queuedDeletions().isEmpty() &&
               !cloudRow("client_documents", hidden).value("visible_to_technician").toBool() &&
               cloudRow("client_documents", deleted).isEmpty();
    }));

    // After its pull the technician's site documents are empty and the
    // hidden document's row and file are gone from its device; the client
    // keeps the hidden one in its tab and loses the deleted one.
    awaitTask(technicianDevice->runSync());
    EXPECT_TRUE(valueWhere<QList<ClientDocument>>(site->watchVisibleToTechnician(kClientId), listIs({})));
    const ClientDocumentsTable t;
    // The watch above filters by visibility, so it would be empty even if the row were still
    // stored. The table itself is read to show that the row is gone.
    EXPECT_TRUE(awaitTask(technicianDevice->database()->select(t).get()).isEmpty());
    EXPECT_FALSE(QFile::exists(onTechnician));
    awaitTask(clientDevice->runSync());
    EXPECT_TRUE(valueWhere<QList<ClientDocument>>(portal->watchForClient(kClientId), listIs({hidden})));

    // A document of this device waiting for its push is not taken away by
    // a pull that cannot have brought it yet.
    goOffline();
    const qint64 unsent = awaitTask(
        clientDocuments->upload(pdfBytes("nuovo"), kClientId, kCompany, "n.pdf", "pdf", "Nuovo", true));
    // Makes sure that the push is really waiting before the connection returns.
    ASSERT_TRUE(waitUntil([&] { return !queuedPushes().isEmpty(); }));
    goOnline();
    // Drops nothing but the POST requests for this table, so the pull can read while the new row
    // can't get out. The count is high enough for repeated attempts not to use the fault up.
    api().injectFault(QJsonObject{
        {"path", "/rest/v1/client_documents"}, {"method", "POST"}, {"drop", true}, {"count", 1000000}});
    awaitTask(service->fullInitialSync(database, kCompany));
    EXPECT_TRUE(localDocument(unsent));
    // Hiding concerns technicians only, so the office keeps its row through the pull.
    EXPECT_TRUE(localDocument(hidden));
    goOnline();
    // Sends the row that was held back; TearDown waits for the push queue to be empty.
    awaitTask(service->processPushQueue(database));
    EXPECT_TRUE(waitUntil([&] { return site.use_count() == 1 && portal.use_count() == 1; }));
}
