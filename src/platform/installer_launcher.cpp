// The installer launchers and the process-wide instance.
#include "platform/installer_launcher.h"

#include <QCoreApplication>
#include <QProcess>

#include <coroutine>
#include <memory>

namespace {
InstallerLauncher *g_launcher = nullptr;

// Awaits the end of a started process: it finished, or it could not be
// started. The coroutine resumes from the event loop, never inside the
// process's own signal (it may destroy the process as it goes on).
class ProcessEnd {
public:
    explicit ProcessEnd(QProcess &process) : m_process(process) {}

    bool await_ready() const { return m_process.state() == QProcess::NotRunning; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        const auto resume = [this, handle] {
            QObject::disconnect(&m_process, nullptr, m_context.get(), nullptr);
            // Queued on the context: a coroutine destroyed meanwhile is not resumed.
            QMetaObject::invokeMethod(
                m_context.get(), [handle] { handle.resume(); }, Qt::QueuedConnection);
        };
        QObject::connect(&m_process, &QProcess::finished, m_context.get(), resume);
        QObject::connect(&m_process, &QProcess::errorOccurred, m_context.get(),
                         [resume](QProcess::ProcessError error) {
                             if (error == QProcess::FailedToStart) {
                                 resume();
                             }
                         });
    }
    void await_resume() const {}

private:
    QProcess &m_process;
    // Owns the connections; on the heap so that the awaiter can be moved.
    std::unique_ptr<QObject> m_context = std::make_unique<QObject>();
};
} // namespace

InstallerLauncher &InstallerLauncher::instance()
{
    if (g_launcher) {
        return *g_launcher;
    }
#ifdef Q_OS_WIN
    static PowerShellInstallerLauncher platform;
#else
    static UnavailableInstallerLauncher platform;
#endif
    return platform;
}

void InstallerLauncher::setInstance(InstallerLauncher *launcher)
{
    g_launcher = launcher;
}

PowerShellInstallerLauncher::PowerShellInstallerLauncher(std::function<void()> onStarted)
    : m_onStarted(onStarted ? std::move(onStarted) : [] { QCoreApplication::exit(0); })
{
}

QStringList PowerShellInstallerLauncher::arguments(const QString &installerPath)
{
    QString quoted = installerPath;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return {QStringLiteral("-NoProfile"), QStringLiteral("-NonInteractive"), QStringLiteral("-Command"),
            QStringLiteral("Start-Process -FilePath '%1' -ArgumentList "
                           "'/SILENT','/SUPPRESSMSGBOXES','/NORESTART','/CLOSEAPPLICATIONS'")
                .arg(quoted)};
}

QCoro::Task<> PowerShellInstallerLauncher::launch(QString installerPath)
{
    const std::function<void()> onStarted = m_onStarted;
    QProcess process;
    process.setProgram(QStringLiteral("powershell"));
    process.setArguments(arguments(installerPath));
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    // PowerShell ends as soon as the installer has started; a PowerShell
    // that cannot be started ends here too, with FailedToStart.
    co_await ProcessEnd(process);
    if (process.error() == QProcess::FailedToStart || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        throw ProcessError(QStringLiteral("powershell"), QStringLiteral("installer"));
    }
    onStarted();
}

QCoro::Task<> UnavailableInstallerLauncher::launch(QString)
{
    throw InstallerUnavailableError();
    co_return;
}
