// The download of an offered Windows installer: streamed into the update
// folder of the temporary directory, hashed with SHA-256 on the way and
// checked against the manifest. A body longer than the manifest's size (or,
// without a size, than a fixed bound) is cut off; a file that is cut off or
// fails the check is deleted and never handed on.
#pragma once

#include "core/cloud/http_client.h"
#include "core/update/update_manifest.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <stdexcept>

// Bound on an installer whose manifest gives no size.
inline constexpr qint64 kMaxInstallerBytes = qint64(1) << 30;

// The update site answered the file request with a status other than 200.
class HttpStatusError : public std::runtime_error {
public:
    explicit HttpStatusError(int status);
    int status() const { return m_status; }

private:
    int m_status;
};

struct InstallerDownload {
    QUrl url;
    // The update folder ("Vantoro-Update" in the temporary directory).
    QString folder;
    UpdateManifest manifest; // carries the windows file
    // Bound when the manifest gives no size.
    qint64 maxBytesWithoutSize = kMaxInstallerBytes;
    // The share received, from 0 to 1, after each chunk while the expected
    // length (the answer's content length, else the manifest's size) is known.
    std::function<void(double progress)> onProgress;
};

// "Vantoro-Setup-<version>.exe" with the version reduced to ASCII letters,
// digits, dots and dashes (each run of other characters becomes one dash),
// without leading or trailing dots and dashes, at most 40 characters; the
// build number stands in for a version with nothing left.
QString installerFileName(const QString &version, qint64 build);

// The verified file's path; none when the body was longer than allowed or
// its digest differs from the manifest's (the file is then deleted). A
// status other than 200 throws HttpStatusError; network and file failures
// throw as HttpClient's do.
QCoro::Task<std::optional<QString>> downloadVerifiedInstaller(HttpClient &http, InstallerDownload download);
