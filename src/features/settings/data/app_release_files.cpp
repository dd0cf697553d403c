/*
 * Lets the user pick an installer to publish, and opens the download of a published one. Picking
 * yields the file's bytes and name, or nothing when no file was chosen. Opening first asks the
 * cloud storage for an address, then hands it to the system's launcher, and the outcome tells
 * which of the two steps went wrong.
 */
#include "features/settings/data/app_release_files.h"

#include "core/cloud/cloud_files.h"
#include "core/cloud/remote_paths.h"
#include "platform/file_picker.h"
#include "platform/url_launcher.h"

#include <QDebug>
#include <QFileInfo>

namespace {

// Installers are read whole into memory before they are queued.
constexpr qint64 kMaxInstallerBytes = 512LL * 1024 * 1024;

} // namespace

QCoro::Task<std::optional<PickedReleaseFile>> pickAppReleaseFile()
{
    FilePickRequest request;
    request.extensions = {QStringLiteral("exe"), QStringLiteral("msi"), QStringLiteral("apk")};
    request.maxBytes = kMaxInstallerBytes;
    QCoro::Task<std::optional<PickedFile>> picking = FilePicker::instance().pickFile(request);
    std::optional<PickedFile> picked = co_await std::move(picking);
    if (!picked) {
        co_return std::nullopt;
    }
    // The folder is dropped: "/home/u/app.apk" is passed on as "app.apk".
    co_return PickedReleaseFile{std::move(picked->bytes), QFileInfo(picked->path).fileName()};
}

// Each step has its own try block, so that a missing address gives failed while a launcher that
// throws or answers no gives refused. Standard exceptions are logged and do not reach the caller.
QCoro::Task<AppReleaseDownloadOutcome> openAppReleaseDownload(std::shared_ptr<BackendClient> backend,
                                                              QString remotePath)
{
    QString address;
    try {
        const std::shared_ptr<CloudFiles> files = CloudFiles::forBackend(std::move(backend));
        address = co_await files->downloadUrl(bucket::appReleases, remotePath);
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("[Download] Indirizzo di %1 non ottenuto: %2")
                                  .arg(remotePath, QString::fromUtf8(error.what()));
        co_return AppReleaseDownloadOutcome::failed;
    }
    // A launcher that reports its failure as an error refuses as one that
    // answers no.
    bool opened = false;
    try {
        QCoro::Task<bool> opening = UrlLauncher::instance().openUrl(QUrl(address));
        opened = co_await std::move(opening);
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("[Download] Apertura del download di %1 non riuscita: %2")
                                  .arg(remotePath, QString::fromUtf8(error.what()));
    }
    co_return opened ? AppReleaseDownloadOutcome::opened : AppReleaseDownloadOutcome::refused;
}
