// The self-updater's checks, installation and timer.
#include "core/update/app_update_controller.h"

#include "core/diagnostics/uncaught_errors.h"
#include "core/update/app_update_provider.h"
#include "core/update/fetch_published_manifest.h"
#include "platform/installer_launcher.h"

#include "build_settings.h"

#include <QDir>

namespace {
const QString kCategory = QStringLiteral("aggiornamenti");
} // namespace

AppUpdateConfig AppUpdateConfig::fromBuildSettings()
{
    AppUpdateConfig config;
    config.updateBaseUrl = BuildSettings::updateBaseUrl();
    config.runningBuild = BuildSettings::buildNumber();
    config.downloadFolder = QDir(QDir::tempPath()).filePath(QStringLiteral("Vantoro-Update"));
    return config;
}

AppUpdateController::~AppUpdateController()
{
    // Harmless after the container's dispose callback has run, because a second dispose returns at
    // its flag.
    dispose();
}

void AppUpdateController::attach(Ref ref)
{
    m_config = ref.read(appUpdateConfigProvider);
    m_log = m_config.log ? m_config.log : &DebugLog::instance();
    ref.onDispose([this] { dispose(); });
    if (m_config.updateBaseUrl.trimmed().isEmpty()) {
        return;
    }
    // Until m_channel is set below, check and install return at their first guard, so an empty or
    // refused address turns the updater off without further tests.
    const UpdateChannel channel(m_config.updateBaseUrl);
    if (!channel.isAllowed()) {
        // Said once: the controller lives for the whole process.
        log(QStringLiteral("indirizzo del sito aggiornamenti rifiutato (serve https): %1")
                .arg(channel.baseUrl()));
        return;
    }
    m_channel = channel;
    // The client has to exist before the check started below, since check dereferences it without
    // testing it.
    m_http = std::make_unique<HttpClient>();
    m_timer = Clock::instance().createTimer([this] { UncaughtErrors::runDetached(check()); });
    m_timer->start(kCheckIntervalMs, true);
    UncaughtErrors::runDetached(check());
}

void AppUpdateController::dispose()
{
    if (m_disposed) {
        return;
    }
    m_disposed = true;
    m_alive.reset();
    m_timer.reset();
    // Aborts a check or download under way; their tasks see m_alive expired.
    m_http.reset();
}

void AppUpdateController::log(const QString &text) const
{
    m_log->add(kCategory, text);
}

QCoro::Task<> AppUpdateController::check()
{
    if (m_disposed || !m_channel || isBusy(state().phase)) {
        co_return;
    }
    // This weak copy lives in the coroutine, so it can still be tested after the controller is
    // gone; no member may be touched after a wait before that test.
    const std::weak_ptr<char> alive = m_alive;
    const ManifestFetch fetched = co_await fetchPublishedManifest(*m_http, *m_channel);
    // A check that disposal cut short is no failed check.
    if (alive.expired()) {
        co_return;
    }
    // An answer with neither failure nor manifest, such as a status other than 200, passes both
    // tests silently and leaves an earlier offer in place.
    if (!fetched.failure.isEmpty()) {
        log(QStringLiteral("controllo non riuscito: ") + fetched.failure);
    }
    if (fetched.manifest) {
        offer(*fetched.manifest);
    }
}

void AppUpdateController::offer(const UpdateManifest &manifest)
{
    // With running build 120, manifests for 119 and 120 are ignored and 121 goes on. Returning
    // here does not withdraw an offer made before.
    if (manifest.build <= m_config.runningBuild || !manifest.windows) {
        return;
    }
    // An installation started while the manifest was on its way keeps the
    // offer it is installing.
    if (isBusy(state().phase)) {
        return;
    }
    // The timer brings the same manifest again and again, so a dismissal must survive it: after
    // build 121 was dismissed, another 121 stays dismissed, while 122 shows again.
    const bool sameBuild = state().available && state().available->build == manifest.build;
    setState(state().copyWith({.available = manifest, .dismissed = sameBuild && state().dismissed}));
}

QCoro::Task<> AppUpdateController::install()
{
    if (m_disposed || !m_channel || !state().available || isBusy(state().phase)) {
        co_return;
    }
    // A copy, because each setState below replaces the state this offer is read from.
    const UpdateManifest offered = *state().available;
    InstallerDownload download;
    download.url = m_channel->fileUri(offered.windows->file, offered.build);
    download.folder = m_config.downloadFolder;
    download.manifest = offered;
    download.maxBytesWithoutSize = m_config.maxDownloadBytesWithoutSize;
    const std::weak_ptr<char> alive = m_alive;
    // The callback is handed to the download, so it tests the weak pointer before it uses this.
    download.onProgress = [this, alive](double progress) {
        if (!alive.expired()) {
            setState(state().copyWith({.progress = progress}));
        }
    };
    // Bound to the log object itself, so the waits below do not need the controller in order to
    // reach it.
    DebugLog &log = *m_log;
    log.add(kCategory, QStringLiteral("installo %1 build %2").arg(offered.version).arg(offered.build));
    // Set before the first wait, so a second install or a check that comes in meanwhile finds the
    // updater busy and returns.
    setState(state().copyWith({.phase = UpdatePhase::downloading, .clearProgress = true}));

    try {
        const std::optional<QString> installer =
            co_await downloadVerifiedInstaller(*m_http, std::move(download));
        // No path means the body was too long or its digest differed, which is shown as corrupted;
        // errors that throw end as failed in the handler below.
        if (!installer) {
            if (!alive.expired()) {
                setState(state().copyWith({.phase = UpdatePhase::corrupted, .clearProgress = true}));
            }
            co_return;
        }
        if (alive.expired()) {
            co_return;
        }
        setState(state().copyWith({.phase = UpdatePhase::installing, .clearProgress = true}));
        // The program may end as soon as the installer runs: the log first.
        co_await log.flush();
        if (alive.expired()) {
            co_return;
        }
        // A launch that returns normally leaves the phase at installing, so later checks and
        // installs keep returning early.
        co_await InstallerLauncher::instance().launch(*installer);
    } catch (...) {
        // A download that disposal aborted is no failed update.
        if (!alive.expired()) {
            log.add(kCategory,
                    QStringLiteral("non riuscito: ") + UncaughtErrors::typeName(std::current_exception()));
            setState(state().copyWith({.phase = UpdatePhase::failed, .clearProgress = true}));
        }
    }
}

void AppUpdateController::dismiss()
{
    // Only the flag changes: the offer stays in the state, so install still works after a
    // dismissal.
    setState(state().copyWith({.dismissed = true}));
}
