// Names and paths of shared document files.
#include "core/utils/document_files.h"
#include "core/utils/safe_file_names.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>

namespace {

// Spelled out as ASCII ranges because QChar's own letter test would also accept accented and
// non-Latin letters.
bool isPlainNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' ||
           u == '.' || u == '-';
}

QString replaceOutsidePlainChars(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (!isPlainNameChar(c)) {
            c = QLatin1Char('_');
        }
    }
    return out;
}

QString safeFileType(const QString &fileType)
{
    static const QRegularExpression allowed(QStringLiteral("^[a-z0-9]{1,10}$"));
    // Trimming comes before the match because "$" in the pattern would also accept a line break at
    // the very end.
    const QString type = fileType.trimmed().toLower();
    return allowed.match(type).hasMatch() ? type : QStringLiteral("bin");
}

// The last segment of the remote path without its last extension and, when
// given, without a further extension equal to `dropType` (any case).
QString safeStem(const QString &remotePath, const QString &dropType = {})
{
    // lastIndexOf gives -1 when a separator is absent, so with neither present the cut is -1 and
    // mid(0) keeps the whole text.
    const qsizetype cut =
        std::max(remotePath.lastIndexOf(QLatin1Char('/')), remotePath.lastIndexOf(QLatin1Char('\\')));
    QString stem = remotePath.mid(cut + 1);
    // A leading dot starts a hidden name, not an extension.
    const qsizetype dot = stem.lastIndexOf(QLatin1Char('.'));
    if (dot > 0) {
        stem.truncate(dot);
    }
    const QString suffix = QLatin1Char('.') + dropType;
    // The size test keeps a stem that consists of the suffix alone: "x/.pdf.gz" with type "pdf"
    // leaves ".pdf", which the dot rule below turns into "_pdf" instead of an empty name.
    if (!dropType.isEmpty() && stem.size() > suffix.size() && stem.endsWith(suffix, Qt::CaseInsensitive)) {
        stem.chop(suffix.size());
    }
    stem = replaceOutsidePlainChars(stem);
    static const QRegularExpression unsafeDots(QStringLiteral("^\\.+|\\.+$|\\.{2,}"));
    // Each run of dots becomes a single "_": "a..b." turns into "a_b_". A lone dot inside the stem
    // stays, so "5_plan.v2" is unchanged.
    stem.replace(unsafeDots, QStringLiteral("_"));
    // Tested after the replacements, so the check sees the stem in the form that will be used.
    if (isWindowsDeviceName(stem)) {
        stem.prepend(QLatin1Char('_'));
    }
    // Happens when the path is empty or ends in a separator. The hash covers the whole remote
    // path, not the empty last segment, and 16 hex digits keep 64 bits of it.
    if (stem.isEmpty()) {
        // Still one distinct name per remote path, so two such rows never
        // share a cached file.
        const QByteArray hash = QCryptographicHash::hash(remotePath.toUtf8(), QCryptographicHash::Sha256);
        stem = QStringLiteral("document_") + QString::fromLatin1(hash.toHex().left(16));
    }
    return stem;
}

} // namespace

QString applicationDocumentsDir()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("documents"));
}

QString documentBaseName(qint64 uploadTimeMs, const QString &fileName)
{
    return QString::number(uploadTimeMs) + QLatin1Char('_') + replaceOutsidePlainChars(fileName);
}

bool isDocumentPhotoType(const QString &fileType)
{
    static const QStringList photoTypes = {QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                           QStringLiteral("png"), QStringLiteral("webp"),
                                           QStringLiteral("gif"), QStringLiteral("heic")};
    return photoTypes.contains(fileType.toLower());
}

QString documentUploadName(const QString &baseName, const QString &fileType)
{
    // The extension is added, not exchanged: "5_a.png" becomes "5_a.png.jpg". The cached copy
    // later drops ".jpg" and then the repeated ".png", and ends up as "5_a.png".
    return baseName + (isDocumentPhotoType(fileType) ? QStringLiteral(".jpg") : QStringLiteral(".gz"));
}

QString clientDocumentRemotePath(const QString &companyCode, qint64 clientId, const QString &fileName)
{
    return companyCode + QStringLiteral("/client-documents/") + QString::number(clientId) + QLatin1Char('/') +
           fileName;
}

QString materialSafetySheetRemotePath(const QString &companyCode, const QString &fileName)
{
    return companyCode + QStringLiteral("/material-safety-sheets/") + fileName;
}

QString documentLocalCachePath(const QString &documentsDir, const QString &cacheFolder,
                               const QString &fileType, const QString &remotePath)
{
    // The type is sanitised first because it serves twice, as the suffix to drop from the stem and
    // as the new extension. Using the raw type for either would let the two disagree.
    const QString type = safeFileType(fileType);
    const QString folder = QDir::cleanPath(documentsDir + QLatin1Char('/') + cacheFolder);
    return folder + QLatin1Char('/') + safeStem(remotePath, type) + QLatin1Char('.') + type;
}

QString documentLocalCopyPath(const QString &documentsDir, const QString &folder, const QString &extension,
                              const QString &remotePath)
{
    // No type is handed to safeStem, so an inner extension survives: "5_a.pdf.gz" with "gz" stays
    // "5_a.pdf.gz", where the cached copy would be "5_a.pdf".
    return QDir::cleanPath(documentsDir + QLatin1Char('/') + folder) + QLatin1Char('/') +
           safeStem(remotePath) + QLatin1Char('.') + safeFileType(extension);
}

QString documentLocalCachePath(const QString &cacheFolder, const QString &fileType, const QString &remotePath)
{
    return documentLocalCachePath(applicationDocumentsDir(), cacheFolder, fileType, remotePath);
}
