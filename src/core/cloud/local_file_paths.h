// Where downloaded files land under the application documents directory.
// Codes, company codes and extensions in these names arrive with pulled rows,
// so each becomes one plain, sanitised file-name segment and every path lies
// inside its folder (core/utils/safe_file_names.h). Station and article codes
// are sanitised like their object names, so a file is named alike on every
// device.
#pragma once

#include <QString>

inline constexpr char kSignaturesFolder[] = "signatures";
inline constexpr char kStationAnomaliesFolder[] = "station_anomalies";
inline constexpr char kArticlePhotosFolder[] = "article_photos";
inline constexpr char kCompanyLogoFolder[] = "company_logo";
inline constexpr char kCompanyCertificationsFolder[] = "company_certifications";

// <documents>/signatures/<interventionId>_technician.png (or _client.png).
QString signatureLocalPath(const QString &documentsDir, qint64 interventionId, bool technician);
// <documents>/station_anomalies/<interventionId>_<station code>.jpg
QString stationAnomalyLocalPath(const QString &documentsDir, qint64 interventionId,
                                const QString &stationCode);
// <documents>/article_photos/<companyCode>/<article code>.<extension>
QString articlePhotoLocalPath(const QString &documentsDir, const QString &companyCode,
                              const QString &articleCode, const QString &extension);
// <documents>/company_logo/<companyCode>.<extension>
QString companyLogoLocalPath(const QString &documentsDir, const QString &companyCode,
                             const QString &extension);
// <documents>/company_certifications/<id>.<extension>
QString certificationLocalPath(const QString &documentsDir, qint64 certificationId, const QString &extension);

// What a campaign-route download records in place of a local path: it names
// table, row and column, and can never be taken for a file path.
QString campaignKmlMarker(qint64 campaignId);
