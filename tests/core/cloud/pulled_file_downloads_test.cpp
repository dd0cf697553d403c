// The download steps of the pulls: what each queues, with which local path
// and content type, and when it queues nothing; and the technician path of a
// campaign from its two cloud forms.
#include "core/cloud/pulled_file_downloads.h"

#include "core/cloud/local_file_paths.h"
#include "core/utils/geo_path_codec.h"
#include "core/utils/geo_path_gzip_codec.h"
#include "core/utils/polyline_codec.h"
#include "storage_test_support.h"

namespace {

// No test here puts an object in the fake, so no download can land and the queued rows are still
// there to be read when the test compares them.
class PulledFileDownloadsTest : public StorageQueueFixture {
protected:
    PullDownloadContext context() { return {db, service, QStringLiteral("ACME"), docs}; }

    // bucket, local path and content type of every queued download.
    QStringList queued()
    {
        // Enqueueing starts a pass by itself, so the rows are read once it has ended. EXPECT, not
        // ASSERT, because ASSERT's bare return does not compile in a function that returns a
        // value.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !service->isProcessing(); }));
        QStringList out;
        for (const PendingUpload &row : queueRows()) {
            // The documents folder is in a new temporary directory on each run, so it is cut off
            // to leave paths that can be compared with literals.
            const QString local = row.localFilePath.startsWith(docs)
                                      ? QDir(docs).relativeFilePath(row.localFilePath)
                                      : row.localFilePath;
            out << row.bucketId + " " + local + " " + row.contentType;
        }
        return out;
    }
};

} // namespace

TEST_F(PulledFileDownloadsTest, QueuesWhatTheDeviceLacksOnce)
{
    InterventionsCompanion signedByTechnician = InterventionsCompanion::insert("Cliente");
    signedByTechnician.id = 12;
    // The path in the row is enough to count this signature as present: its file is never written,
    // yet the final list has 12_client.png alone.
    signedByTechnician.technicianSignaturePath =
        std::optional<QString>(docs + "/signatures/12_technician.png");
    awaitTask(db->insert(signedByTechnician));
    ArticleCatalogItemsCompanion withPhoto = ArticleCatalogItemsCompanion::insert("ART-2", "Esca");
    withPhoto.companyCode = "ACME";
    withPhoto.photoPlaceholder = docs + "/article_photos/ACME/ART-2.jpg";
    awaitTask(db->insert(withPhoto));
    ArticleCatalogItemsCompanion placeholder = ArticleCatalogItemsCompanion::insert("ART/1", "Esca");
    placeholder.companyCode = "ACME";
    awaitTask(db->insert(placeholder));
    // For documents the cached file on disk decides: 1700_cached.gz with type pdf maps to this
    // name and is skipped, while 1701_new.gz has no file here and is queued.
    writeFile("client_documents_cache/1700_cached.pdf", "cached");

    const QJsonObject intervention{{"id", 12},
                                   {"technician_signature_path", "ACME/signatures/12_technician.png"},
                                   {"client_signature_path", "ACME/signatures/12_client.png"}};
    // The second pull finds the client signature already queued and must leave one row, not two.
    for (int pull = 0; pull < 2; ++pull) {
        awaitTask(enqueueInterventionSignatureDownloads(context(), intervention));
    }
    // The code "../A 1" gives two names: the object keeps the dots, 12_.._A_1.jpg, while the local
    // file replaces dots, slash and space one by one, 12____A_1.jpg, so no ".." is left in it.
    awaitTask(enqueueStationAnomalyDownload(
        context(), {{"id", 5},
                    {"intervention_id", 12},
                    {"station_code", "../A 1"},
                    {"anomaly_photo_path", "ACME/station-anomalies/12_.._A_1.jpg"}}));
    awaitTask(enqueueStationAnomalyDownload(context(),
                                            {{"id", 6}, {"intervention_id", 12}, {"station_code", "P2"}}));
    // The local path is a marker naming table, id and column instead of a file, because the track
    // lands in the campaign's row.
    awaitTask(
        enqueueCampaignKmlDownload(context(), {{"id", 31}, {"kml_remote_path", "ACME/campaign-kml/31.kmz"}}));
    // The local name takes the code with its slash replaced and the extension as written,
    // ART_1.JPG; the upper case must still give image/jpeg.
    awaitTask(enqueueArticlePhotoDownload(
        context(), {{"code", "ART/1"}, {"photo_placeholder", "ACME/article-photos/ART_1.JPG"}}));
    awaitTask(enqueueArticlePhotoDownload(
        context(), {{"code", "ART-2"}, {"photo_placeholder", "ACME/article-photos/new.jpg"}}));
    awaitTask(enqueueClientDocumentDownload(
        context(), {{"client_id", 3},
                    {"remote_storage_path", "ACME/client-documents/3/1700_cached.gz"},
                    {"file_type", "pdf"}}));
    // The content type describes the object that is transferred, gzip, while the local name ends
    // in the lower-cased file type, pdf.
    awaitTask(enqueueClientDocumentDownload(context(),
                                            {{"client_id", 3},
                                             {"remote_storage_path", "ACME/client-documents/3/1701_new.gz"},
                                             {"file_type", "PDF"}}));
    awaitTask(enqueueMaterialSafetySheetDownload(
        context(),
        {{"remote_storage_path", "ACME/material-safety-sheets/1702_sds.jpg"}, {"file_type", "jpg"}}));
    // Objects outside the row's own folder are never fetched: another
    // client's, another company's, a path that climbs out, a nested one.
    const QList<std::pair<qint64, QString>> outside = {
        {4, "ACME/client-documents/3/1703_other.gz"},
        {3, "OTHER/client-documents/3/1704_x.gz"},
        {3, "ACME/client-documents/3/../4/1705_x.gz"},
        {3, "ACME/client-documents/3/sub/1706_x.gz"},
    };
    for (const auto &[clientId, path] : outside) {
        awaitTask(enqueueClientDocumentDownload(
            context(), {{"client_id", clientId}, {"remote_storage_path", path}, {"file_type", "pdf"}}));
    }
    awaitTask(enqueueMaterialSafetySheetDownload(
        context(), {{"remote_storage_path", "ACME/client-documents/3/1707_x.gz"}, {"file_type", "pdf"}}));
    // The local logo is named after the company, ACME.png, and takes just the extension from the
    // object.
    awaitTask(enqueueCompanyLogoDownload(context(), {{"logo_remote_path", "ACME/company-logos/logo.png"}}));
    // There is no certification 77 in the database, so this has to be true. With false, as for 78
    // below, nothing is queued even though the row names an object.
    const bool missing = awaitTask(certificationImageMissing(context(), 77));
    awaitTask(enqueueCertificationImageDownload(
        context(), {{"id", 77}, {"remote_storage_path", "ACME/company-certifications/cert_77.jpg"}},
        missing));
    awaitTask(enqueueCertificationImageDownload(
        context(), {{"id", 78}, {"remote_storage_path", "ACME/company-certifications/cert_78.jpg"}}, false));

    EXPECT_EQ(queued().join("\n").toStdString(),
              (QStringList{
                  "signatures signatures/12_client.png image/png",
                  "station-anomalies station_anomalies/12____A_1.jpg image/jpeg",
                  "campaign-kml vantoro-row:adulticide_campaigns/31/kmlTrackBase application/gzip",
                  "article-photos article_photos/ACME/ART_1.JPG image/jpeg",
                  "client-documents client_documents_cache/1701_new.pdf application/gzip",
                  "material-safety-sheets material_safety_sheets_cache/1702_sds.jpg image/jpeg",
                  "company-logos company_logo/ACME.png image/png",
                  "company-certifications company_certifications/77.jpg image/jpeg",
              }
                   .join("\n")
                   .toStdString()));
}

TEST(TechnicianPathFromWire, PrefersTheCompressedFormAndFallsBackToThePolyline)
{
    // The second point has no third value, so the compressed form must carry both a set and a
    // missing one.
    const QList<TimedGeoPoint> path = {
        {{45.4642, 9.19}, QDateTime::fromMSecsSinceEpoch(1767225600000), 1.5},
        {{45.4643, 9.1901}, QDateTime::fromMSecsSinceEpoch(1767225601000), std::nullopt}};
    const QString polyline = encodeTimedGeoPathAsPolyline(path);
    const QDateTime completed = QDateTime::fromMSecsSinceEpoch(1767229200000);
    // The fallback's result is built from the polyline and the completion time, so the fallback
    // cases expect this value rather than encodeGeoPath(path).
    const QString rebuilt = decodePolylineAsGeoPathJson(polyline, completed);

    MessageCapture capture;
    const struct {
        const char *name;
        QJsonObject wire;
        std::optional<QString> result;
    } cases[] = {
        {"compressed form",
         {{"technician_path_points_gz", compressGeoPathToBase64Gzip(path)},
          {"technician_path_encoded", polyline}},
         encodeGeoPath(path)},
        {"damaged compressed form",
         {{"technician_path_points_gz", "H4sIAAAA"}, {"technician_path_encoded", polyline}},
         rebuilt},
        {"polyline only", {{"technician_path_encoded", polyline}}, rebuilt},
        {"empty compressed path",
         {{"technician_path_points_gz", compressGeoPathToBase64Gzip({})}},
         QStringLiteral("[]")},
        {"neither",
         {{"technician_path_points_gz", ""}, {"technician_path_encoded", QJsonValue()}},
         std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(technicianPathFromWire(31, c.wire, completed), c.result) << c.name;
    }
    // Five cases leave one line: the damaged form is reported, while a missing one falls back
    // silently.
    ASSERT_EQ(capture.lines().size(), 1);
    EXPECT_TRUE(capture.lines().first().startsWith(
        "[CloudSync] technician_path_points_gz corrotto per campagna 31, uso fallback Polyline: "));
    // With no compressed form to turn to, a malformed polyline throws instead of giving an empty
    // result.
    EXPECT_THROW(technicianPathFromWire(31, {{"technician_path_encoded", "_p~iF~ps|U_"}}, completed),
                 PolylineFormatError);
}
