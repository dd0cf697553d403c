// The file queue against a stand-in of the file function: one row per
// object and direction, passes in order, counted and uncounted failures,
// rows reset after a crash, files replaced or deleted while they are sent,
// progress, installers, and how each kind of download lands.
#include "core/cloud/local_file_paths.h"
#include "core/cloud/remote_paths.h"
#include "core/utils/gzip_bytes.h"
#include "core/utils/kml_gzip_codec.h"
#include "storage_test_support.h"
#include "support/fake_clock.h"

using Status = PendingUploadStatus;
using Direction = PendingUploadDirection;

TEST_F(StorageQueueFixture, OneRowPerObjectAndDirectionThenUploadedAndKept)
{
    const QString local = writeFile("signatures/5_technician.png", "first signature");
    const QString remote = signatureRemotePath("ACME", 5, true);
    // Held, the first upload stays in progress while the same object is queued twice more, which
    // is the state the row checks below are about.
    fake.holdUploads();
    awaitTask(service->enqueueUpload(upload(bucket::signatures, local, remote)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake.heldUploads() == 1; }));
    awaitTask(service->enqueueUpload(upload(bucket::signatures, local, remote)));
    awaitTask(service->enqueueDownload(upload(bucket::signatures, docs + "/signatures/copy.png", remote)));
    QList<PendingUpload> rows = queueRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].direction, Direction::upload);
    EXPECT_EQ(rows[0].status, Status::pending) << "queued again while it was sent";
    EXPECT_EQ(rows[1].direction, Direction::download);
    EXPECT_EQ(rows[1].status, Status::pending);

    fake.releaseUploads();
    // The held pass ends with the upload row still pending, so a later pass sends it again. The
    // download can find its object once the upload has stored it, since the test puts none in the
    // fake itself.
    settle(*service);
    settle(*service);
    EXPECT_TRUE(queueRows().isEmpty());
    EXPECT_EQ(fake.storedObjects().value(remote).bytes, "first signature");
    EXPECT_EQ(fake.storedObjects().value(remote).contentType, "image/png");
    EXPECT_EQ(readFile(local), "first signature") << "the program's own copy stays";
}

TEST_F(StorageQueueFixture, AReplacedFileIsSentAgainWhateverItsRowWas)
{
    const QString local = writeFile("intervention_reports/9.pdf", "report v1");
    const QString remote = interventionPdfRemotePath("ACME", 9);
    // The local path and the object stay the same, so nothing but the new request tells the queue
    // that the content has changed.
    const auto replace = [&](const QByteArray &bytes) {
        writeFile("intervention_reports/9.pdf", bytes);
        awaitTask(service->enqueueUpload(upload(bucket::interventionPdfs, local, remote, "application/pdf")));
    };

    // Replaced while the old one is sent: the new one follows on the next pass.
    fake.holdUploads();
    awaitTask(service->enqueueUpload(upload(bucket::interventionPdfs, local, remote, "application/pdf")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake.heldUploads() == 1; }));
    replace("report v2");
    fake.releaseUploads();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service->isProcessing(); }));
    // The held request was already carrying the first bytes, so v1 is what gets stored. Its
    // success must not remove the row, or v2 would never be sent.
    EXPECT_EQ(fake.storedObjects().value(remote).bytes, "report v1");
    ASSERT_EQ(queueRows().size(), 1);
    settle(*service);
    EXPECT_EQ(fake.storedObjects().value(remote).bytes, "report v2");
    EXPECT_TRUE(queueRows().isEmpty());

    // Replaced after the upload finished: a new row.
    replace("report v3");
    settle(*service);
    EXPECT_EQ(fake.storedObjects().value(remote).bytes, "report v3");

    // Replaced after the row ran out of attempts: fresh attempts.
    fake.queueFunctionAnswer(500, {}, SupabaseStorageService::kMaxAttempts);
    // The enqueue inside replace starts the first attempt and the loop adds kMaxAttempts - 1 more:
    // 1 + 9 = 10, which uses up the ten queued 500 answers.
    replace("report v4");
    for (int pass = 1; pass < SupabaseStorageService::kMaxAttempts; ++pass) {
        settle(*service);
    }
    ASSERT_EQ(queueRows().size(), 1);
    EXPECT_EQ(queueRows().first().retryCount, SupabaseStorageService::kMaxAttempts);
    // Without a reset of the count the next pass would skip this row as parked, and v5 would stay
    // unsent.
    replace("report v5");
    settle(*service);
    EXPECT_TRUE(queueRows().isEmpty());
    EXPECT_EQ(fake.storedObjects().value(remote).bytes, "report v5");
}

TEST_F(StorageQueueFixture, TheTenthCountedFailureParksTheRowButNoNetworkCountsNothing)
{
    const QString local = writeFile("signatures/1_client.png", "png");
    const QString remote = signatureRemotePath("ACME", 1, false);
    fake.queueFunctionAnswer(500, {}, SupabaseStorageService::kMaxAttempts);
    MessageCapture capture;
    awaitTask(service->enqueueUpload(upload(bucket::signatures, local, remote)));
    for (int pass = 1; pass < SupabaseStorageService::kMaxAttempts; ++pass) {
        settle(*service);
    }
    QList<PendingUpload> rows = queueRows();
    ASSERT_EQ(rows.size(), 1);
    // A row that will be retried has the status failed too; what parks this one is its count
    // having reached kMaxAttempts.
    EXPECT_EQ(rows[0].status, Status::failed);
    EXPECT_EQ(rows[0].retryCount, 10);
    EXPECT_EQ(rows[0].lastError, "CloudFilesException(server, 500)");
    // The ten 500 answers are used up, so a retry would now succeed; an unchanged number of calls
    // shows that none was made.
    const qsizetype calls = fake.calls().size();
    settle(*service);
    EXPECT_EQ(fake.calls().size(), calls) << "a parked row is not tried again";
    EXPECT_TRUE(capture.lines().contains(
        QStringLiteral("[StorageQueue] ✗ Upload fallito (tentativo 10/10): bucket=signatures remotePath=%1\n"
                       "    tipo eccezione: CloudFilesException\n"
                       "    dettaglio: CloudFilesException(server, 500)")
            .arg(remote) +
        QStringLiteral(
            "\n    → forbidden: il server nega il file a questo ruolo o a questa ditta; verificare le "
            "policy di storage del backend.\n    → quota / server: spazio di archiviazione esaurito, "
            "oppure mancano le credenziali dello storage della funzione o la funzione non è "
            "distribuita.\n    → transfer: lo storage ha rifiutato il trasferimento (URL firmato "
            "scaduto o regola cross-origin sul web).\n    → offline o altro: quasi sempre rete assente "
            "o firewall, come per gli upsert delle righe.")));

    // Without a network the attempts are not counted.
    const auto offline = newService(CloudFiles::forBackend(
        std::make_shared<BackendClient>(TestHttpServer::refusingUrl(), "key", fake.store)));
    const QString other = writeFile("signatures/2_client.png", "png");
    // This service shares the database, so the parked row stays as rows[0] and the new one is
    // rows[1].
    awaitTask(
        offline->enqueueUpload(upload(bucket::signatures, other, signatureRemotePath("ACME", 2, false))));
    for (int pass = 0; pass < 3; ++pass) {
        settle(*offline);
    }
    rows = queueRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].status, Status::failed);
    // A count of 0 after several failed passes keeps the row below the limit, so time spent
    // without a network cannot park it.
    EXPECT_EQ(rows[1].retryCount, 0);
    EXPECT_EQ(rows[1].lastError, "CloudFilesException(offline)");
}

TEST_F(StorageQueueFixture, RowsLeftUploadingByACrashAreResetOnTheFirstPass)
{
    // Inserted directly in the state a crash leaves: marked uploading with nothing sending it. Its
    // local file is never written, which makes the new attempt fail without an answer from the
    // fake.
    PendingUploadsCompanion crashed =
        PendingUploadsCompanion::insert("ACME", bucket::signatures, signatureRemotePath("ACME", 3, true),
                                        docs + "/signatures/missing.png", "image/png");
    crashed.status = Status::uploading;
    crashed.retryCount = 3;
    awaitTask(db->insert(crashed));
    MessageCapture capture;
    // The first pass of a service puts such rows back before it picks its work; otherwise the row
    // would look like a running transfer and never be sent.
    awaitTask(service->processQueue());
    EXPECT_TRUE(capture.lines().contains("[StorageQueue] ↺ 1 trasferimenti interrotti rimessi in coda."));
    const QList<PendingUpload> rows = queueRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].status, Status::failed) << "tried again in the same pass; its file is missing";
    // The reset keeps the three earlier attempts and the new failure adds one: 3 + 1 = 4. Were the
    // count cleared, a file that brings the program down each time would never reach the limit.
    EXPECT_EQ(rows[0].retryCount, 4);
    EXPECT_TRUE(rows[0].lastError->contains("local file missing"));
}

TEST_F(StorageQueueFixture, AFileDeletedWhileSentIsRemovedFromTheCloudAfterwards)
{
    const QString local = writeFile("station_anomalies/4_P1.jpg", "jpeg");
    const QString remote = stationAnomalyPhotoRemotePath("ACME", 4, "P1");
    fake.holdUploads();
    awaitTask(service->enqueueUpload(upload(bucket::stationAnomalies, local, remote, "image/jpeg")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake.heldUploads() == 1; }));
    // The delete request goes out at once and the row is removed, while the upload is still held
    // and can store the object afterwards.
    awaitTask(service->deleteRemoteFile(bucket::stationAnomalies, remote));
    EXPECT_TRUE(queueRows().isEmpty());
    fake.releaseUploads();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service->isProcessing(); }));
    EXPECT_FALSE(fake.storedObjects().contains(remote));
    // The first delete comes before the commit that makes the object exist, so the finished
    // upload, finding its row gone, has to send a second delete, or the file would remain in the
    // cloud with no row to account for it.
    EXPECT_EQ(fake.calls(), (QStringList{"upload-url " + remote, "delete " + remote, "commit " + remote,
                                         "delete " + remote}));
}

TEST_F(StorageQueueFixture, ProgressGoesByWholePercentsAndEnds)
{
    const QString remote = tenantScopedRemotePath("ACME", bucket::clientDocuments, "7/manual.pdf.gz");
    const QString local = writeFile("uploads/manual.pdf.gz", QByteArray(4 * 1024 * 1024, 'p'));
    QList<SupabaseStorageService::ProgressMap> seen;
    const Subscription listening = service->watchUploadProgress().listen(
        [&](const SupabaseStorageService::ProgressMap &m) { seen.append(m); });
    // The listener must have its first, empty map before the upload starts, since the checks below
    // go by position: seen[0] is empty and seen[1] is at 0.0.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.isEmpty(); }));
    awaitTask(service->enqueueUpload(upload(bucket::clientDocuments, local, remote, "application/gzip")));
    settle(*service);

    ASSERT_GE(seen.size(), 4);
    EXPECT_TRUE(seen.first().isEmpty()) << "the map as it was when listened to";
    EXPECT_EQ(seen[1], (SupabaseStorageService::ProgressMap{{remote, 0.0}}));
    EXPECT_TRUE(seen.last().isEmpty()) << "the entry goes when the upload ends";
    EXPECT_EQ(seen[seen.size() - 2].value(remote), 1.0);
    // Each step must reach a new whole percent: 0.421 and 0.427 both give 42, so the second is not
    // to be sent. The loop starts by comparing with the 0.0 in seen[1] and stops before the final
    // empty map, whose missing entry would read as 0.
    for (qsizetype i = 2; i + 1 < seen.size(); ++i) {
        EXPECT_GT(int(seen[i].value(remote) * 100), int(seen[i - 1].value(remote) * 100));
    }
    EXPECT_TRUE(service->uploadProgress().isEmpty());
}

TEST_F(StorageQueueFixture, AnInstallerUploadMarksItsReleaseReadyAndDropsTheScratchCopy)
{
    // fileReadyAt is compared exactly with clock.now() at the end, so the time must be under the
    // test's control before the upload runs.
    FakeClock clock;
    const QString remote = appReleaseRemotePath("Vantoro-1.1.4.msi");
    AppReleasesCompanion release =
        AppReleasesCompanion::insert(AppReleasePlatform::windows, "1.1.4", "Vantoro-1.1.4.msi", remote);
    release.id = 501;
    awaitTask(db->insert(release));
    const QString scratch = writeFile("release_upload/Vantoro-1.1.4.msi", "installer");
    FileTransferRequest request = upload(bucket::appReleases, scratch, remote, "application/x-msdownload");
    // An installer belongs to the platform and not to a tenant, so the ACME set by upload() is
    // replaced.
    request.companyCode = kPlatformCompanyCode;
    awaitTask(service->enqueueUpload(request));
    settle(*service);

    EXPECT_EQ(fake.storedObjects().value(remote).bytes, "installer");
    // Unlike a signature, which stays after its upload, the installer's local file is a scratch
    // copy and is removed once the object is stored.
    EXPECT_FALSE(QFile::exists(scratch));
    const AppReleasesTable t = db->appReleases();
    EXPECT_EQ(awaitTask(db->select(t).getSingle()).fileReadyAt, clock.now());
}

TEST_F(StorageQueueFixture, EachKindOfDownloadLandsInItsFileAndRow)
{
    // The target rows exist before the downloads, because a landing fills a column of a row that
    // is already there.
    InterventionsCompanion intervention = InterventionsCompanion::insert("Cliente");
    intervention.id = 12;
    awaitTask(db->insert(intervention));
    // The code is stored raw while file names carry a cleaned form, as ART/1 becomes ART_1, so a
    // landing cannot look the row up by the plain text in the object's name.
    InterventionStationsCompanion station =
        InterventionStationsCompanion::insert(12, TechnicianActivityType::derattizzazione, "A/1 b", "Esca");
    awaitTask(db->insert(station));
    ArticleCatalogItemsCompanion article = ArticleCatalogItemsCompanion::insert("ART/1", "Esca");
    article.companyCode = "ACME";
    awaitTask(db->insert(article));
    CompanyBrandingSettingsCompanion branding = CompanyBrandingSettingsCompanion::insert();
    branding.companyCode = "ACME";
    awaitTask(db->insert(branding));
    CompanyCertificationsCompanion certification = CompanyCertificationsCompanion::insert("ISO", "");
    certification.id = 77;
    awaitTask(db->insert(certification));
    AdulticideCampaignsCompanion campaign = AdulticideCampaignsCompanion::insert("Zanzare");
    campaign.id = 31;
    awaitTask(db->insert(campaign));

    const QString kml = QStringLiteral("<kml><coordinates>9.1,45.2</coordinates></kml>");
    const QByteArray pdf = QByteArray("%PDF-1.7 ") + QByteArray(100000, 'd');
    // local is a file path or, for a campaign, a marker; a null expectedFile means that no file
    // may appear there.
    struct Download {
        QString bucket;
        QString remote;
        QByteArray object;
        QString local;
        QByteArray expectedFile;
    };
    // The checks at the end refer to entries 0 to 5 by position, so new entries belong after them.
    // The last entry has a file name without an intervention id: it leaves the queue without
    // landing.
    const QList<Download> downloads = {
        {bucket::signatures, "ACME/signatures/12_client.png", "sig-c", signatureLocalPath(docs, 12, false),
         "sig-c"},
        {bucket::signatures, "ACME/signatures/12_technician.png", "sig-t", signatureLocalPath(docs, 12, true),
         "sig-t"},
        {bucket::stationAnomalies, stationAnomalyPhotoRemotePath("ACME", 12, "A/1 b"), "anomaly",
         stationAnomalyLocalPath(docs, 12, "A/1 b"), "anomaly"},
        {bucket::articlePhotos, articlePhotoRemotePath("ACME", "ART/1", "jpg"), "article",
         articlePhotoLocalPath(docs, "ACME", "ART/1", "jpg"), "article"},
        {bucket::companyLogos, companyLogoRemotePath("ACME", "png"), "logo",
         companyLogoLocalPath(docs, "ACME", "png"), "logo"},
        {bucket::companyCertifications, "ACME/company-certifications/cert_77.jpg", "cert",
         certificationLocalPath(docs, 77, "jpg"), "cert"},
        {bucket::campaignKml,
         campaignKmlRemotePath("ACME", 31),
         compressKmlText(kml),
         campaignKmlMarker(31),
         {}},
        {bucket::clientDocuments, "ACME/client-documents/3/1700_manual.pdf.GZ", compressBytesToGzip(pdf),
         documentLocalCachePath(docs, kClientDocumentsCacheFolder, "pdf",
                                "ACME/client-documents/3/1700_manual.pdf.GZ"),
         pdf},
        {bucket::materialSafetySheets, "ACME/material-safety-sheets/1700_sds.jpg", "sds-photo",
         documentLocalCachePath(docs, kMaterialSafetySheetsCacheFolder, "jpg",
                                "ACME/material-safety-sheets/1700_sds.jpg"),
         "sds-photo"},
        {bucket::signatures, "ACME/signatures/oops.png", "dropped", docs + "/signatures/oops.png", {}},
    };
    for (const Download &d : downloads) {
        fake.putObject(d.remote, d.object);
        // The requests carry upload()'s default image/png, even the gzip ones, so the landing
        // cannot depend on the content type. The manual's upper-case .GZ must be unpacked like
        // .gz.
        awaitTask(service->enqueueDownload(upload(d.bucket, d.local, d.remote)));
    }
    settle(*service);

    EXPECT_TRUE(queueRows().isEmpty());
    for (const Download &d : downloads) {
        // isNull, not isEmpty: a null array marks an entry without a file, while an empty one
        // would ask for an empty file.
        if (!d.expectedFile.isNull()) {
            EXPECT_EQ(readFile(d.local), d.expectedFile) << d.remote.toStdString();
        } else {
            EXPECT_FALSE(QFile::exists(d.local)) << d.remote.toStdString();
        }
    }
    const InterventionsTable interventions = db->interventions();
    const Intervention landed =
        awaitTask(db->select(interventions).where(interventions.id.equals(12)).getSingle());
    // The ending of the object name, client or technician, chooses the column, so a mix-up would
    // show here as swapped paths.
    EXPECT_EQ(landed.clientSignaturePath, downloads[0].local);
    EXPECT_EQ(landed.technicianSignaturePath, downloads[1].local);
    const InterventionStationsTable stations = db->interventionStations();
    EXPECT_EQ(awaitTask(db->select(stations).where(stations.interventionId.equals(12)).getSingle())
                  .anomalyPhotoPath,
              downloads[2].local)
        << "matched by the sanitised code its object is named with";
    const ArticleCatalogItemsTable articles = db->articleCatalogItems();
    EXPECT_EQ(
        awaitTask(db->select(articles).where(articles.code.equals("ART/1")).getSingle()).photoPlaceholder,
        downloads[3].local)
        << "matched by the sanitised code its object is named with";
    const CompanyBrandingSettingsTable brandings = db->companyBrandingSettings();
    EXPECT_EQ(awaitTask(db->select(brandings).where(brandings.companyCode.equals("ACME")).getSingle())
                  .logoPlaceholder,
              downloads[4].local);
    const CompanyCertificationsTable certifications = db->companyCertifications();
    EXPECT_EQ(awaitTask(db->select(certifications).where(certifications.id.equals(77)).getSingle())
                  .imagePlaceholder,
              downloads[5].local);
    const AdulticideCampaignsTable campaigns = db->adulticideCampaigns();
    EXPECT_EQ(awaitTask(db->select(campaigns).where(campaigns.id.equals(31)).getSingle()).kmlTrackBase, kml);
}

TEST_F(StorageQueueFixture, DamagedOrMisplacedDownloadsAreRefusedAndNothingIsWritten)
{
    const QString cached = documentLocalCachePath(docs, kClientDocumentsCacheFolder, "pdf",
                                                  "ACME/client-documents/3/big.pdf.gz");
    // An older copy at the target shows whether a failed download touches it. The path is made
    // relative because writeFile adds docs itself.
    writeFile(QDir(docs).relativeFilePath(cached), "previous copy");
    const QByteArray whole = compressBytesToGzip(QByteArray(200000, 'x'));
    // Half of a valid gzip stream starts correctly and fails late, when output may already have
    // been produced, so the cached file must not be replaced before the whole object is unpacked.
    fake.putObject("ACME/client-documents/3/big.pdf.gz", whole.left(whole.size() / 2));
    fake.putObject("ACME/campaign-kml/31.kmz", "not gzip");
    fake.putObject("ACME/signatures/5_client.png", "png");
    awaitTask(service->enqueueDownload(
        upload(bucket::clientDocuments, cached, "ACME/client-documents/3/big.pdf.gz")));
    awaitTask(service->enqueueDownload(
        upload(bucket::campaignKml, campaignKmlMarker(31), "ACME/campaign-kml/31.kmz")));
    // dir is the parent of docs, so this target lies one level outside. The object itself exists,
    // so that the path alone causes the refusal.
    awaitTask(service->enqueueDownload(
        upload(bucket::signatures, dir.filePath("outside.png"), "ACME/signatures/5_client.png")));
    settle(*service);

    const QList<PendingUpload> rows = queueRows();
    ASSERT_EQ(rows.size(), 3);
    for (const PendingUpload &row : rows) {
        EXPECT_EQ(row.status, Status::failed) << row.remotePath.toStdString();
        // At least one, not exactly one: each enqueue can start a pass, so the earlier rows may
        // have been tried several times.
        EXPECT_GE(row.retryCount, 1);
    }
    EXPECT_TRUE(rows[0].lastError->contains("gzip"));
    EXPECT_TRUE(rows[2].lastError->contains("outside the documents folder"));
    EXPECT_EQ(readFile(cached), "previous copy");
    // Hidden files are listed too, so a temporary file left next to the copy would be found.
    EXPECT_EQ(QDir(QFileInfo(cached).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QFileInfo(cached).fileName()});
    EXPECT_FALSE(QFile::exists(dir.filePath("outside.png")));
}

TEST_F(StorageQueueFixture, AnObjectDeletionThatCannotBeSentWaitsInTheQueueUntilConfirmed)
{
    const QString remote = tenantScopedRemotePath("ACME", bucket::clientDocuments, "7/1_a.pdf.gz");
    const QString gone = tenantScopedRemotePath("ACME", bucket::clientDocuments, "7/2_b.pdf.gz");
    fake.putObject(remote, "bytes");
    // Offline: both deletions are kept, uncounted, and the queued upload of
    // the first object is dropped.
    const auto offline = newService(CloudFiles::forBackend(
        std::make_shared<BackendClient>(TestHttpServer::refusingUrl(), "key", fake.store)));
    const QString local = writeFile("client_documents_upload_scratch/1_a.pdf.gz", "gz");
    awaitTask(offline->enqueueUpload(upload(bucket::clientDocuments, local, remote, "application/gzip")));
    settle(*offline);
    awaitTask(offline->deleteRemoteFile(bucket::clientDocuments, gone));
    awaitTask(offline->deleteRemoteFile(bucket::clientDocuments, remote));
    settle(*offline);
    QList<PendingUpload> rows = queueRows();
    ASSERT_EQ(rows.size(), 2);
    for (const PendingUpload &row : rows) {
        EXPECT_EQ(row.direction, Direction::deletion);
        EXPECT_EQ(row.status, Status::failed);
        EXPECT_EQ(row.retryCount, 0);
        // deleteRemoteFile is given no company, and gone never had an upload row, so the code has
        // to come from the path.
        EXPECT_EQ(row.companyCode, "ACME");
    }
    // A second request for the same object keeps one row.
    awaitTask(offline->deleteRemoteFile(bucket::clientDocuments, remote));
    EXPECT_EQ(queueRows().size(), 2);

    // Back online, a pass deletes the object; one already gone (the store
    // answers 404) counts as deleted too.
    fake.queueFunctionAnswer(404, QJsonObject{{"error", "not_found"}});
    // The online service works through the rows the offline one left. They are taken in order, so
    // the single 404 goes to gone, queued first, and remote gets the normal answer.
    settle(*service);
    EXPECT_TRUE(queueRows().isEmpty());
    EXPECT_FALSE(fake.storedObjects().contains(remote));
    EXPECT_EQ(fake.calls(), (QStringList{"delete " + gone, "delete " + remote}));
}
