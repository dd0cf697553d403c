// Downloads queued by the pulls, and the technician path of a campaign.
#include "core/cloud/pulled_file_downloads.h"

#include "core/cloud/local_file_paths.h"
#include "core/cloud/remote_paths.h"
#include "core/database/seed/seed_data.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/utils/document_file_support.h"
#include "core/utils/geo_path_codec.h"
#include "core/utils/geo_path_gzip_codec.h"
#include "core/utils/polyline_codec.h"

#include <QDebug>
#include <QFileInfo>

namespace {

// Turns pulled wire rows into queued downloads. Each step reads the remote object path, decides
// whether the device already holds the file, and if not hands bucket, content type, local path and
// remote path to queue(), which passes one request to the storage service. Presence is judged from
// the local database row for signatures, photos, routes and logos, from the disk for documents,
// and from a flag read earlier for certifications. The technician path function stands apart: it
// only decodes text and queues nothing.
QString text(const QJsonObject &wire, const char *key)
{
    return wire.value(QLatin1String(key)).toString();
}

// An absent key, a string or a fractional number gives 0 and no error.
qint64 integer(const QJsonObject &wire, const char *key)
{
    return wire.value(QLatin1String(key)).toInteger();
}

// A null column and an empty string both count as "no file yet".
bool isEmpty(const std::optional<QString> &value)
{
    return !value || value->isEmpty();
}

// Not a coroutine itself: it returns the storage service's task, so the caller's co_await waits on
// the enqueueing directly. The company code is taken from the sync's context and not from the wire
// row.
QCoro::Task<void> queue(const PullDownloadContext &context, QString bucketId, QString contentType,
                        QString localPath, QString remotePath)
{
    FileTransferRequest request{std::move(bucketId), context.companyCode, std::move(contentType),
                                std::move(localPath), std::move(remotePath)};
    return context.storage->enqueueDownload(std::move(request));
}

// A document row whose object lies outside the row's own folder: its file is
// never fetched.
void printOutsideFolder(const QString &bucketId, const QString &remotePath, const QString &folder)
{
    // An empty path means the row names no object, so there is nothing worth printing.
    if (!remotePath.isEmpty()) {
        qDebug().noquote() << QStringLiteral("[StorageQueue]   Percorso fuori dalla cartella %1, download "
                                             "scartato: bucket=%2 remotePath=%3")
                                  .arg(folder, bucketId, remotePath);
    }
}

} // namespace

QCoro::Task<void> _enqueueSignatureDownloadIfMissing(PullDownloadContext context, qint64 interventionId,
                                                     bool technician, QString remotePath)
{
    const InterventionsTable t = context.database->interventions();
    const std::optional<Intervention> local =
        co_await context.database->select(t).where(t.id.equals(interventionId)).getSingleOrNull();
    // The flag picks which of the two signature columns is tested. With no local row at all the
    // signature counts as missing and is still queued.
    if (local && !isEmpty(technician ? local->technicianSignaturePath : local->clientSignaturePath)) {
        co_return;
    }
    co_await queue(context, bucket::signatures, QStringLiteral("image/png"),
                   signatureLocalPath(context.documentsDir, interventionId, technician), remotePath);
}

QCoro::Task<void> enqueueInterventionSignatureDownloads(PullDownloadContext context, QJsonObject wire)
{
    const qint64 id = integer(wire, "id");
    // The two sides are decided separately, so a stored technician signature does not hold back
    // the client's. They are awaited in turn, so a failure on the first leaves the second untried.
    for (const bool technician : {true, false}) {
        const QString remotePath =
            text(wire, technician ? "technician_signature_path" : "client_signature_path");
        if (!remotePath.isEmpty()) {
            co_await _enqueueSignatureDownloadIfMissing(context, id, technician, remotePath);
        }
    }
}

QCoro::Task<void> enqueueStationAnomalyDownload(PullDownloadContext context, QJsonObject wire)
{
    const QString remotePath = text(wire, "anomaly_photo_path");
    if (remotePath.isEmpty()) {
        co_return;
    }
    const InterventionStationsTable t = context.database->interventionStations();
    const std::optional<InterventionStation> local =
        co_await context.database->select(t).where(t.id.equals(integer(wire, "id"))).getSingleOrNull();
    if (local && !isEmpty(local->anomalyPhotoPath)) {
        co_return;
    }
    // The lookup above goes by the station row's own id, while the file is named after
    // intervention and station code: intervention 12 with code "A3" gives 12_A3.jpg.
    co_await queue(context, bucket::stationAnomalies, QStringLiteral("image/jpeg"),
                   stationAnomalyLocalPath(context.documentsDir, integer(wire, "intervention_id"),
                                           text(wire, "station_code")),
                   remotePath);
}

QCoro::Task<void> enqueueCampaignKmlDownload(PullDownloadContext context, QJsonObject wire)
{
    const QString remotePath = text(wire, "kml_remote_path");
    if (remotePath.isEmpty()) {
        co_return;
    }
    const qint64 id = integer(wire, "id");
    const AdulticideCampaignsTable t = context.database->adulticideCampaigns();
    const std::optional<AdulticideCampaign> local =
        co_await context.database->select(t).where(t.id.equals(id)).getSingleOrNull();
    if (local && !isEmpty(local->kmlTrackBase)) {
        co_return;
    }
    // The marker names kmlTrackBase, the same column tested above, so the queue entry points to a
    // database field and not to a file.
    co_await queue(context, bucket::campaignKml, QStringLiteral("application/gzip"), campaignKmlMarker(id),
                   remotePath);
}

QCoro::Task<void> enqueueArticlePhotoDownload(PullDownloadContext context, QJsonObject wire)
{
    const QString remotePath = text(wire, "photo_placeholder");
    if (remotePath.isEmpty()) {
        co_return;
    }
    const QString code = text(wire, "code");
    const ArticleCatalogItemsTable t = context.database->articleCatalogItems();
    // Articles are matched by company and code, not by id, so another company's article with the
    // same code does not count as present. One row is enough to decide.
    const QList<ArticleCatalogItem> local =
        co_await context.database->select(t)
            .where(t.companyCode.equals(context.companyCode) && t.code.equals(code))
            .limit(1)
            .get();
    // The placeholder asset is a non-empty value, so testing for emptiness alone would take it for
    // a real photo and the download would be skipped.
    if (!local.isEmpty() && !local.first().photoPlaceholder.isEmpty() &&
        local.first().photoPlaceholder != QLatin1String(seed::kNoPhotoAsset)) {
        co_return;
    }
    // The extension of the remote object decides both the content type and the local file name,
    // which keeps the two in step.
    const QString extension = remotePathExtension(remotePath);
    co_await queue(context, bucket::articlePhotos, mimeTypeForExtension(extension),
                   articlePhotoLocalPath(context.documentsDir, context.companyCode, code, extension),
                   remotePath);
}

QCoro::Task<void> _enqueueDocumentDownloadIfMissing(PullDownloadContext context, QString bucketId,
                                                    QString cacheFolder, QString fileType, QString remotePath)
{
    const QString localPath = documentLocalCachePath(context.documentsDir, cacheFolder, fileType, remotePath);
    // The disk is asked here and no database row, so a cached file that has been deleted is queued
    // again the next time its row comes through.
    if (QFileInfo::exists(localPath)) {
        co_return;
    }
    co_await queue(context, std::move(bucketId), mimeTypeForExtension(remotePathExtension(remotePath)),
                   localPath, remotePath);
}

QCoro::Task<void> enqueueClientDocumentDownload(PullDownloadContext context, QJsonObject wire)
{
    const QString remotePath = text(wire, "remote_storage_path");
    // The expected folder is rebuilt from the sync's company and the row's client id, and the
    // remote path is held against it before anything is queued.
    const QString folder = clientDocumentFolder(context.companyCode, integer(wire, "client_id"));
    if (!isRemotePathInFolder(remotePath, folder)) {
        printOutsideFolder(bucket::clientDocuments, remotePath, folder);
        co_return;
    }
    // The context is moved away here, so this has to stay its last use; the folder was derived
    // from it earlier.
    co_await _enqueueDocumentDownloadIfMissing(std::move(context), bucket::clientDocuments,
                                               QString::fromLatin1(kClientDocumentsCacheFolder),
                                               text(wire, "file_type"), remotePath);
}

QCoro::Task<void> enqueueMaterialSafetySheetDownload(PullDownloadContext context, QJsonObject wire)
{
    const QString remotePath = text(wire, "remote_storage_path");
    // Safety sheets are filed per company, so no client id enters this check.
    const QString folder = materialSafetySheetFolder(context.companyCode);
    if (!isRemotePathInFolder(remotePath, folder)) {
        printOutsideFolder(bucket::materialSafetySheets, remotePath, folder);
        co_return;
    }
    co_await _enqueueDocumentDownloadIfMissing(std::move(context), bucket::materialSafetySheets,
                                               QString::fromLatin1(kMaterialSafetySheetsCacheFolder),
                                               text(wire, "file_type"), remotePath);
}

QCoro::Task<void> enqueueCompanyLogoDownload(PullDownloadContext context, QJsonObject wire,
                                             bool replaceStoredLogo)
{
    const QString remotePath = text(wire, "logo_remote_path");
    if (remotePath.isEmpty()) {
        co_return;
    }
    // With replaceStoredLogo set the lookup is skipped and the download is queued even when the
    // logo column is filled. Otherwise a non-empty column ends the step here.
    if (!replaceStoredLogo) {
        const CompanyBrandingSettingsTable t = context.database->companyBrandingSettings();
        const QList<CompanyBrandingSetting> local = co_await context.database->select(t)
                                                        .where(t.companyCode.equals(context.companyCode))
                                                        .limit(1)
                                                        .get();
        if (!local.isEmpty() && !isEmpty(local.first().logoPlaceholder)) {
            co_return;
        }
    }
    const QString extension = remotePathExtension(remotePath);
    co_await queue(context, bucket::companyLogos, mimeTypeForExtension(extension),
                   companyLogoLocalPath(context.documentsDir, context.companyCode, extension), remotePath);
}

QCoro::Task<bool> certificationImageMissing(PullDownloadContext context, qint64 certificationId)
{
    const CompanyCertificationsTable t = context.database->companyCertifications();
    const std::optional<CompanyCertification> local =
        co_await context.database->select(t).where(t.id.equals(certificationId)).getSingleOrNull();
    // A certification not yet known locally counts as lacking its image, so a newly pulled one
    // gets its download.
    co_return !local || local->imagePlaceholder.isEmpty();
}

QCoro::Task<void> enqueueCertificationImageDownload(PullDownloadContext context, QJsonObject wire,
                                                    bool imageMissingBefore)
{
    const QString remotePath = text(wire, "remote_storage_path");
    // The flag alone decides; the row is not read again, because by now the pull has written it
    // and it no longer shows the earlier state.
    if (remotePath.isEmpty() || !imageMissingBefore) {
        co_return;
    }
    const QString extension = remotePathExtension(remotePath);
    co_await queue(context, bucket::companyCertifications, mimeTypeForExtension(extension),
                   certificationLocalPath(context.documentsDir, integer(wire, "id"), extension), remotePath);
}

std::optional<QString> technicianPathFromWire(qint64 campaignId, const QJsonObject &wire,
                                              const QDateTime &pointsTime)
{
    const QString compressed = text(wire, "technician_path_points_gz");
    if (!compressed.isEmpty()) {
        try {
            // Decompressing and re-encoding both sit inside the try, so a failure in either leads
            // on to the polyline.
            return encodeGeoPath(decompressBase64GzipGeoPath(compressed));
        } catch (...) {
            // The exception ends here: it is described in the debug output with the campaign id,
            // and control falls through to the polyline below.
            qDebug().noquote()
                << QStringLiteral(
                       "[CloudSync] technician_path_points_gz corrotto per campagna %1, uso fallback "
                       "Polyline: %2")
                       .arg(campaignId)
                       .arg(UncaughtErrors::describe(std::current_exception()));
        }
    }
    const QString encoded = text(wire, "technician_path_encoded");
    if (!encoded.isEmpty()) {
        // No other form is left to fall back on, so a decoding error is not caught and leaves the
        // function.
        return decodePolylineAsGeoPathJson(encoded, pointsTime);
    }
    // Reached when the row holds neither form, and also when the compressed one was damaged and no
    // polyline came with it.
    return std::nullopt;
}
