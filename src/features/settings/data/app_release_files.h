// The installer files on either side of the file store: the operator's pick
// of a file to publish, and the opening of a published file's download in
// the system's browser through a signed address.
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class BackendClient;

struct PickedReleaseFile {
    QByteArray bytes;
    QString name;
};

// The system's open dialog for one "exe", "msi" or "apk" file; none when
// cancelled. Fails with FilePickError when the file cannot be read or is
// larger than an installer may be.
QCoro::Task<std::optional<PickedReleaseFile>> pickAppReleaseFile();

enum class AppReleaseDownloadOutcome {
    // The signed address went to the system's browser.
    opened,
    // No application took the address.
    refused,
    // The address could not be had (no connection, no such object, ...).
    failed,
};

// Asks the file function for a signed address of the installer and opens it
// through the process-wide UrlLauncher.
QCoro::Task<AppReleaseDownloadOutcome> openAppReleaseDownload(std::shared_ptr<BackendClient> backend,
                                                              QString remotePath);
