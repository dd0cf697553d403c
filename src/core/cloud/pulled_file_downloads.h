// The download steps that the table pulls take after writing a row: in the
// cloud, file columns hold object paths, so for each file the device lacks a
// download is queued in the file queue, which lands it later. Also the
// technician path of an adulticide campaign, rebuilt from its two compact
// cloud forms.
//
// Every step takes the wire row as pulled (snake_case keys) and the company
// of the sync. A remote path that is absent or empty queues nothing; the
// local paths are built from sanitised segments (local_file_paths.h). A
// database failure reaches the caller, which fails the rest of that table.
#pragma once

#include "core/cloud/supabase_storage_service.h"

#include <QDateTime>
#include <QJsonObject>

#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

struct PullDownloadContext {
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<SupabaseStorageService> storage;
    // The company code of the sync.
    QString companyCode;
    QString documentsDir;
};

// interventions: the technician's signature, then the client's, each when the
// local row has none (the file system is not looked at).
QCoro::Task<void> enqueueInterventionSignatureDownloads(PullDownloadContext context, QJsonObject wire);
QCoro::Task<void> _enqueueSignatureDownloadIfMissing(PullDownloadContext context, qint64 interventionId,
                                                     bool technician, QString remotePath);
// intervention_stations: when the local station has no anomaly photo.
QCoro::Task<void> enqueueStationAnomalyDownload(PullDownloadContext context, QJsonObject wire);
// adulticide_campaigns: when the local campaign has no KML route text; the
// queue row carries a marker in place of a local path.
QCoro::Task<void> enqueueCampaignKmlDownload(PullDownloadContext context, QJsonObject wire);
// article_catalog_items: when the local article has no photo or only the
// placeholder "assets/mock/no_photo.png".
QCoro::Task<void> enqueueArticlePhotoDownload(PullDownloadContext context, QJsonObject wire);
// client_documents and company_material_safety_sheets: when no file is at
// the cache path.
QCoro::Task<void> enqueueClientDocumentDownload(PullDownloadContext context, QJsonObject wire);
QCoro::Task<void> enqueueMaterialSafetySheetDownload(PullDownloadContext context, QJsonObject wire);
QCoro::Task<void> _enqueueDocumentDownloadIfMissing(PullDownloadContext context, QString bucket,
                                                    QString cacheFolder, QString fileType,
                                                    QString remotePath);
// company_branding_settings: when the company's local branding row has no
// logo, or (replaceStoredLogo) whatever the row shows: a logo chosen on
// another device keeps its object name, so only the row's newer save tells
// that the stored file is out of date. The file is replaced once the new one
// has arrived whole.
QCoro::Task<void> enqueueCompanyLogoDownload(PullDownloadContext context, QJsonObject wire,
                                             bool replaceStoredLogo = false);
// company_certifications: imageMissingBefore is what the local row showed
// before the pull wrote it (certificationImageMissing, read first).
QCoro::Task<void> enqueueCertificationImageDownload(PullDownloadContext context, QJsonObject wire,
                                                    bool imageMissingBefore);
QCoro::Task<bool> certificationImageMissing(PullDownloadContext context, qint64 certificationId);

// The local technician_path_json of a pulled campaign: from the compressed
// form when it is present and sound (a damaged one is printed and skipped),
// else from the polyline, every point at pointsTime (the completion time, or
// the creation time) without speed; none when neither form is present.
// Throws PolylineFormatError for a damaged polyline, which fails the row.
std::optional<QString> technicianPathFromWire(qint64 campaignId, const QJsonObject &wire,
                                              const QDateTime &pointsTime);
