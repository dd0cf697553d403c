// Object paths of the file store and the content types of file extensions.
// Every object lies at "<companyCode>/<bucket>/<name>" (company "PLATFORM"
// for installer releases); the same builders serve the uploaders, the push
// maps (which send remote paths, never local ones) and the pulls.
//
// Codes inside names (station and article codes) are sanitised: every
// character outside A-Z, a-z, 0-9, "_" and "-" becomes "_". The document
// builders live with the other document names (core/utils/document_files.h).
#pragma once

#include "core/utils/document_files.h"

#include <QString>

namespace bucket {
inline const QString signatures = QStringLiteral("signatures");
inline const QString interventionPdfs = QStringLiteral("intervention-pdfs");
inline const QString campaignKml = QStringLiteral("campaign-kml");
inline const QString stationAnomalies = QStringLiteral("station-anomalies");
inline const QString articlePhotos = QStringLiteral("article-photos");
inline const QString companyLogos = QStringLiteral("company-logos");
inline const QString companyCertifications = QStringLiteral("company-certifications");
inline const QString clientDocuments = QStringLiteral("client-documents");
inline const QString materialSafetySheets = QStringLiteral("material-safety-sheets");
inline const QString appReleases = QStringLiteral("app-releases");
inline const QString bugReports = QStringLiteral("bug-reports");
} // namespace bucket

// Company code of the installer releases.
inline const QString kPlatformCompanyCode = QStringLiteral("PLATFORM");

QString tenantScopedRemotePath(const QString &companyCode, const QString &bucket, const QString &name);

QString signatureRemotePath(const QString &companyCode, qint64 interventionId, bool technician);
QString interventionPdfRemotePath(const QString &companyCode, qint64 interventionId);
QString campaignKmlRemotePath(const QString &companyCode, qint64 campaignId);
QString stationAnomalyPhotoRemotePath(const QString &companyCode, qint64 interventionId,
                                      const QString &stationCode);
QString articlePhotoRemotePath(const QString &companyCode, const QString &articleCode,
                               const QString &extension);
QString companyLogoRemotePath(const QString &companyCode, const QString &extension);
QString companyCertificationRemotePath(const QString &companyCode, const QString &name);
QString appReleaseRemotePath(const QString &fileName);

// The content type of an extension (without its dot, any case);
// "application/octet-stream" for one outside the known list.
QString mimeTypeForExtension(const QString &extension);

// The text after the last "." of a remote path (the whole path when it has
// none), case unchanged.
QString remotePathExtension(const QString &remotePath);
