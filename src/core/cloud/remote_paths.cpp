// Object paths and content types.
#include "core/cloud/remote_paths.h"

#include "core/utils/safe_file_names.h"

#include <QHash>

// Composes the object paths of the file store and derives extensions and content types from names.
// Each path builder makes only the last segment and hands it to tenantScopedRemotePath, which
// joins company code, bucket and name with "/" and neither checks nor escapes them. No call
// changes any state, so the order of calls is free, and equal arguments give equal paths: that is
// how an upload and a later delete reach the same object.
QString tenantScopedRemotePath(const QString &companyCode, const QString &bucket, const QString &name)
{
    return companyCode + QLatin1Char('/') + bucket + QLatin1Char('/') + name;
}

QString signatureRemotePath(const QString &companyCode, qint64 interventionId, bool technician)
{
    // The role is part of the name, so the two signatures of one intervention are separate
    // objects: company "ACME" and id 42 give "ACME/signatures/42_client.png" and
    // "ACME/signatures/42_technician.png".
    return tenantScopedRemotePath(companyCode, bucket::signatures,
                                  QString::number(interventionId) + (technician
                                                                         ? QStringLiteral("_technician.png")
                                                                         : QStringLiteral("_client.png")));
}

QString interventionPdfRemotePath(const QString &companyCode, qint64 interventionId)
{
    return tenantScopedRemotePath(companyCode, bucket::interventionPdfs,
                                  QString::number(interventionId) + QStringLiteral(".pdf"));
}

QString campaignKmlRemotePath(const QString &companyCode, qint64 campaignId)
{
    return tenantScopedRemotePath(companyCode, bucket::campaignKml,
                                  QString::number(campaignId) + QStringLiteral(".kmz"));
}

QString stationAnomalyPhotoRemotePath(const QString &companyCode, qint64 interventionId,
                                      const QString &stationCode)
{
    // The code is sanitised so that a slash in it cannot add a path segment: intervention 7 and
    // station "A/3" give the name "7_A_3.jpg".
    return tenantScopedRemotePath(companyCode, bucket::stationAnomalies,
                                  QString::number(interventionId) + QLatin1Char('_') +
                                      sanitisedCode(stationCode) + QStringLiteral(".jpg"));
}

QString articlePhotoRemotePath(const QString &companyCode, const QString &articleCode,
                               const QString &extension)
{
    // The dot is added here, so the extension is passed without one.
    return tenantScopedRemotePath(companyCode, bucket::articlePhotos,
                                  sanitisedCode(articleCode) + QLatin1Char('.') + extension);
}

QString companyLogoRemotePath(const QString &companyCode, const QString &extension)
{
    // The name is fixed, so a new logo with the same extension takes the path of the old one.
    return tenantScopedRemotePath(companyCode, bucket::companyLogos, QStringLiteral("logo.") + extension);
}

QString companyCertificationRemotePath(const QString &companyCode, const QString &name)
{
    return tenantScopedRemotePath(companyCode, bucket::companyCertifications, name);
}

QString appReleaseRemotePath(const QString &fileName)
{
    return tenantScopedRemotePath(kPlatformCompanyCode, bucket::appReleases, fileName);
}

QString mimeTypeForExtension(const QString &extension)
{
    // Built once, at the first call, and only read afterwards. The keys are lower case without a
    // dot, the form the argument is brought to below.
    static const QHash<QString, QString> types = {
        {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("png"), QStringLiteral("image/png")},
        {QStringLiteral("webp"), QStringLiteral("image/webp")},
        {QStringLiteral("gif"), QStringLiteral("image/gif")},
        {QStringLiteral("heic"), QStringLiteral("image/heic")},
        {QStringLiteral("kmz"), QStringLiteral("application/gzip")},
        {QStringLiteral("gz"), QStringLiteral("application/gzip")},
        {QStringLiteral("kml"), QStringLiteral("application/vnd.google-earth.kml+xml")},
        {QStringLiteral("pdf"), QStringLiteral("application/pdf")},
        {QStringLiteral("exe"), QStringLiteral("application/x-msdownload")},
        {QStringLiteral("msi"), QStringLiteral("application/x-msdownload")},
        {QStringLiteral("apk"), QStringLiteral("application/vnd.android.package-archive")},
    };
    QString key = extension.toLower();
    // One leading dot is dropped, so ".PDF" and "pdf" both look up "pdf".
    if (key.startsWith(QLatin1Char('.'))) {
        key.remove(0, 1);
    }
    return types.value(key, QStringLiteral("application/octet-stream"));
}

QString remotePathExtension(const QString &remotePath)
{
    // "ACME/signatures/42_client.png" gives "png"; a path that ends in a dot gives an empty
    // string.
    const qsizetype dot = remotePath.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? remotePath : remotePath.mid(dot + 1);
}
