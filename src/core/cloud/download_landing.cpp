// Parsing of downloaded object paths.
#include "core/cloud/download_landing.h"

#include "core/cloud/remote_paths.h"

#include <QRegularExpression>

#include <optional>

namespace {

// The pattern refuses forms toLongLong would accept, such as "+5" or " 5". Nineteen digits can
// still overflow: 9223372036854775808 matches, then fails the conversion and gives none.
std::optional<qint64> strictInteger(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^-?[0-9]{1,19}$"));
    if (!digits.match(text).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

QString lastSegment(const QString &path)
{
    // A path without a slash is its own last segment; one ending in a slash gives an empty name.
    return path.section(QLatin1Char('/'), -1);
}

QString withoutSuffix(const QString &name, const QString &suffix)
{
    // The match is case-sensitive and a missing suffix is tolerated: "12.kmz" and "12" both give
    // "12", while "12.KMZ" stays whole and then fails as an integer.
    return name.endsWith(suffix) ? name.left(name.size() - suffix.size()) : name;
}

QString withoutExtension(const QString &name)
{
    // Only the last dot counts: "a.b.jpg" gives "a.b".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

// "<integer>_<rest>" split at the first "_".
std::optional<std::pair<qint64, QString>> idAndRest(const QString &stem)
{
    const qsizetype cut = stem.indexOf(QLatin1Char('_'));
    if (cut < 0) {
        return std::nullopt;
    }
    const auto id = strictInteger(stem.left(cut));
    if (!id) {
        return std::nullopt;
    }
    return std::pair{*id, stem.mid(cut + 1)};
}

} // namespace

// The kind stays Unusable until a branch has parsed what it needs, so a failed parse leaves id and
// code at their defaults; companyCode is filled in regardless.
DownloadLanding downloadLandingOf(const QString &bucketId, const QString &remotePath)
{
    using Kind = DownloadLanding::Kind;
    DownloadLanding landing;
    landing.companyCode = remotePath.section(QLatin1Char('/'), 0, 0);
    const QString name = lastSegment(remotePath);

    if (bucketId == bucket::campaignKml) {
        if (const auto id = strictInteger(withoutSuffix(name, QStringLiteral(".kmz")))) {
            landing.kind = Kind::CampaignKml;
            landing.id = *id;
        }
    } else if (bucketId == bucket::signatures) {
        if (const auto parsed = idAndRest(withoutSuffix(name, QStringLiteral(".png")))) {
            landing.kind = Kind::Signature;
            landing.id = parsed->first;
            // Any other rest, even an unknown word, counts as the client's signature.
            landing.technician = parsed->second == QLatin1String("technician");
        }
    } else if (bucketId == bucket::stationAnomalies) {
        // The code may itself contain "_": "7_A_3.jpg" gives id 7 and code "A_3".
        if (const auto parsed = idAndRest(withoutExtension(name))) {
            landing.kind = Kind::StationAnomaly;
            landing.id = parsed->first;
            landing.code = parsed->second;
        }
    } else if (bucketId == bucket::articlePhotos) {
        landing.kind = Kind::ArticlePhoto;
        landing.code = withoutExtension(name);
    } else if (bucketId == bucket::companyLogos) {
        landing.kind = Kind::CompanyLogo;
    } else if (bucketId == bucket::companyCertifications) {
        const QString stem = withoutExtension(name);
        // 5 is the length of "cert_", so "cert_12.pdf" gives 12.
        const auto id = stem.startsWith(QLatin1String("cert_")) ? strictInteger(stem.mid(5)) : std::nullopt;
        if (id) {
            landing.kind = Kind::Certification;
            landing.id = *id;
        }
    } else if (bucketId == bucket::clientDocuments || bucketId == bucket::materialSafetySheets) {
        landing.kind = Kind::Document;
        // Lowercased first, so ".GZ" also counts.
        landing.gunzip = remotePath.toLower().endsWith(QLatin1String(".gz"));
    } else {
        // An unlisted bucket needs no parsing, so its name is never refused.
        landing.kind = Kind::PlainFile;
    }
    return landing;
}
