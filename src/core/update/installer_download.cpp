// Streaming, bounding and verifying the installer download.
#include "core/update/installer_download.h"

#include "core/update/sha256_stream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>

namespace {

constexpr int kMaxVersionInFileName = 40;

bool allowedInFileName(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char('-');
}

QString trimmedOfDotsAndDashes(QString text)
{
    const auto edge = [](QChar c) { return c == QLatin1Char('.') || c == QLatin1Char('-'); };
    qsizetype start = 0;
    while (start < text.size() && edge(text.at(start))) {
        ++start;
    }
    qsizetype end = text.size();
    // Stopping at start keeps text made only of dots and dashes from running past its beginning;
    // it yields an empty string.
    while (end > start && edge(text.at(end - 1))) {
        --end;
    }
    return text.mid(start, end - start);
}

} // namespace

HttpStatusError::HttpStatusError(int status)
    : std::runtime_error(QStringLiteral("HTTP %1").arg(status).toStdString()), m_status(status)
{
}

QString installerFileName(const QString &version, qint64 build)
{
    // As an example, "2.1 beta (3)" becomes "2.1-beta-3-" in the loop, since the space and the
    // bracket before the 3 form one run, and "2.1-beta-3" after trimming.
    QString safe;
    bool inRun = false;
    for (const QChar c : version) {
        if (allowedInFileName(c)) {
            safe.append(c);
            inRun = false;
        } else if (!inRun) {
            safe.append(QLatin1Char('-'));
            inRun = true;
        }
    }
    // Trimmed twice because the cut at 40 characters can itself leave a dot or dash at the end.
    safe = trimmedOfDotsAndDashes(trimmedOfDotsAndDashes(safe).left(kMaxVersionInFileName));
    if (safe.isEmpty()) {
        safe = QString::number(build);
    }
    return QStringLiteral("Vantoro-Setup-%1.exe").arg(safe);
}

QCoro::Task<std::optional<QString>> downloadVerifiedInstaller(HttpClient &http, InstallerDownload download)
{
    // Throws when the manifest has no windows file; the controller offers only manifests that
    // carry one.
    const UpdateFile file = download.manifest.windows.value();
    const QDir folder(download.folder);
    if (!folder.mkpath(QStringLiteral("."))) {
        throw LocalFileError(QStringLiteral("cannot create folder %1").arg(download.folder).toStdString());
    }
    const QString target =
        folder.absoluteFilePath(installerFileName(download.manifest.version, download.manifest.build));
    // The name has no separators; this states the invariant the launcher relies on.
    if (QFileInfo(target).absolutePath() != folder.absolutePath()) {
        throw LocalFileError(QStringLiteral("installer path outside %1").arg(download.folder).toStdString());
    }
    // A file left by an earlier attempt is never taken for this one.
    if (QFileInfo::exists(target) && !QFile::remove(target)) {
        throw LocalFileError(QStringLiteral("cannot replace %1").arg(target).toStdString());
    }

    // Shared with the handlers below, which run while the body streams in.
    auto hash = std::make_shared<Sha256Stream>();
    DownloadOptions options;
    // The manifest's size, when given, is the exact limit, even if it is larger than
    // maxBytesWithoutSize.
    options.maxBytes = file.size.value_or(download.maxBytesWithoutSize);
    options.onChunk = [hash](QByteArrayView chunk) { hash->add(chunk); };
    options.onProgress = [onProgress = download.onProgress, size = file.size](qint64 received, qint64 total) {
        // With no content length (total -1), a manifest size of 200 and 50 bytes received, this
        // reports 0.25. If neither length is known, expected is -1 and nothing is reported; the
        // test for more than zero also prevents a division by zero.
        const qint64 expected = total >= 0 ? total : size.value_or(-1);
        if (onProgress && expected > 0) {
            onProgress(std::clamp(double(received) / double(expected), 0.0, 1.0));
        }
    };

    HttpResponse response;
    try {
        response = co_await http.download(download.url, target, std::move(options));
    } catch (const ResponseTooLargeError &) {
        // Nothing was written: the body never reached the target.
        co_return std::nullopt;
    }
    // Tested before the digest, so an error page is reported as an HTTP failure and not as a
    // corrupted installer.
    if (response.status != 200) {
        QFile::remove(target); // another 2xx status still wrote its body
        throw HttpStatusError(response.status);
    }
    QString digest;
    try {
        digest = hash->finishHex();
    } catch (...) {
        // The file is complete but could not be verified, so it must not stay under the
        // installer's name.
        QFile::remove(target);
        throw;
    }
    // finishHex gives lower-case digits, so the manifest's digest is lowered to match. A body
    // shorter than the manifest's size has no check of its own and is caught here.
    if (digest != file.sha256.toLower()) {
        QFile::remove(target);
        co_return std::nullopt;
    }
    co_return target;
}
