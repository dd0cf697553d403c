// The self-updater: checks the update site at start and every four hours,
// holds the offer of a newer Windows build, and on request downloads its
// installer, verifies it and hands over to it (InstallerLauncher). Lives in
// appUpdateProvider for the life of the process; the update panel and the
// settings' version card show its state and call it.
#pragma once

#include "core/cloud/http_client.h"
#include "core/diagnostics/debug_log.h"
#include "core/providers/state_provider.h"
#include "core/update/app_update_state.h"
#include "core/update/installer_download.h"
#include "core/update/update_channel.h"
#include "platform/clock.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// What the controller works with. The program's comes from the build
// settings (fromBuildSettings); tests set their own in appUpdateConfigProvider
// before the controller is first read.
struct AppUpdateConfig {
    // The update site's base address; empty: no checks at all.
    QString updateBaseUrl;
    // The running program's build; only higher builds are offered.
    qint64 runningBuild = 0;
    // Where installers are downloaded to.
    QString downloadFolder;
    // Bound on an installer whose manifest gives no size.
    qint64 maxDownloadBytesWithoutSize = kMaxInstallerBytes;
    // nullptr: the program's log.
    DebugLog *log = nullptr;

    // The build settings' site and build, the folder "Vantoro-Update" in the
    // system's temporary directory.
    static AppUpdateConfig fromBuildSettings();
};

class AppUpdateController : public StateNotifier<AppUpdateState> {
public:
    static constexpr qint64 kCheckIntervalMs = 14'400'000;

    using StateNotifier::StateNotifier;
    ~AppUpdateController() override;

    // Called by appUpdateProvider: reads the configuration, then (when the
    // site is set and allowed) starts a check without waiting and arms the
    // four-hourly timer on the process-wide clock.
    void attach(Ref ref);

    // Fetches the manifest and offers it when its build is higher than the
    // running one and it carries a Windows installer. Does nothing while a
    // download or installation runs.
    QCoro::Task<> check();
    // Downloads, verifies and launches the offered installer. Does nothing
    // without an offer or while a download or installation runs.
    QCoro::Task<> install();
    // Puts the offer off until a different build is offered.
    void dismiss();
    // Stops the timer and any transfer; later answers change nothing.
    void dispose();

private:
    void offer(const UpdateManifest &manifest);
    void log(const QString &text) const;

    AppUpdateConfig m_config;
    DebugLog *m_log = nullptr;
    std::optional<UpdateChannel> m_channel;
    std::unique_ptr<HttpClient> m_http;
    std::unique_ptr<ClockTimer> m_timer;
    bool m_disposed = false;
    // Expires at dispose(); work under way checks it after each wait. Declared
    // last so that it expires before the HTTP client aborts its requests.
    std::shared_ptr<char> m_alive = std::make_shared<char>();
};
