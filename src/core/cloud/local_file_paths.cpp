// Local paths of downloaded files.
#include "core/cloud/local_file_paths.h"

#include "core/utils/safe_file_names.h"

#include <QDir>

namespace {

// Each path is made in two moves: folder() joins the documents directory to a fixed folder name,
// then safeLocalPath() receives that folder, any subfolders, the base name and the extension, and
// returns the finished path. The campaign marker goes through neither, since it is a key and not a
// path.
QString folder(const QString &documentsDir, const char *name)
{
    // cleanPath works on the text alone, so a trailing slash does no harm: "/docs/" and
    // "signatures" give "/docs/signatures".
    return QDir::cleanPath(documentsDir + QLatin1Char('/') + QLatin1String(name));
}

} // namespace

QString signatureLocalPath(const QString &documentsDir, qint64 interventionId, bool technician)
{
    return safeLocalPath(folder(documentsDir, kSignaturesFolder), {},
                         QString::number(interventionId) +
                             (technician ? QStringLiteral("_technician") : QStringLiteral("_client")),
                         QStringLiteral("png"));
}

QString stationAnomalyLocalPath(const QString &documentsDir, qint64 interventionId,
                                const QString &stationCode)
{
    return safeLocalPath(folder(documentsDir, kStationAnomaliesFolder), {},
                         QString::number(interventionId) + QLatin1Char('_') + stationCode,
                         QStringLiteral("jpg"));
}

QString articlePhotoLocalPath(const QString &documentsDir, const QString &companyCode,
                              const QString &articleCode, const QString &extension)
{
    // The company code goes in as a subfolder, which keeps equal article codes of two companies
    // apart.
    return safeLocalPath(folder(documentsDir, kArticlePhotosFolder), {companyCode}, articleCode, extension);
}

QString companyLogoLocalPath(const QString &documentsDir, const QString &companyCode,
                             const QString &extension)
{
    return safeLocalPath(folder(documentsDir, kCompanyLogoFolder), {}, companyCode, extension);
}

QString certificationLocalPath(const QString &documentsDir, qint64 certificationId, const QString &extension)
{
    return safeLocalPath(folder(documentsDir, kCompanyCertificationsFolder), {},
                         QString::number(certificationId), extension);
}

QString campaignKmlMarker(qint64 campaignId)
{
    // Campaign 42 gives "vantoro-row:adulticide_campaigns/42/kmlTrackBase".
    return QStringLiteral("vantoro-row:adulticide_campaigns/%1/kmlTrackBase").arg(campaignId);
}
