// Hands the program over to a downloaded installer of a newer build. On
// Windows the installer is started silently through PowerShell and the
// program then ends, so that the installer can replace it; elsewhere the
// program does not install its own updates and the launcher says so. Tests
// replace the process-wide launcher with a recording fake.
#pragma once

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <stdexcept>

// The platform cannot start an installer of this program.
class InstallerUnavailableError : public std::runtime_error {
public:
    InstallerUnavailableError() : std::runtime_error("installing updates is not available on this platform")
    {
    }
};

// A child process that could not be started or ended with a failure.
class ProcessError : public std::runtime_error {
public:
    ProcessError(QString executable, QString message)
        : std::runtime_error(QStringLiteral("%1: %2").arg(executable, message).toStdString()),
          m_executable(std::move(executable)), m_message(std::move(message))
    {
    }
    QString executable() const { return m_executable; }
    QString message() const { return m_message; }

private:
    QString m_executable;
    QString m_message;
};

class InstallerLauncher {
public:
    virtual ~InstallerLauncher() = default;

    // Whether launch() can work on this platform.
    virtual bool canInstall() const = 0;
    // Starts the installer at installerPath (a verified file) and ends the
    // program once it runs. Fails through the task when it cannot.
    virtual QCoro::Task<> launch(QString installerPath) = 0;

    // The process-wide launcher: PowerShell on Windows, the unavailable one
    // elsewhere, unless a test replaced it.
    static InstallerLauncher &instance();
    // Replaces the process-wide launcher (nullptr restores the platform's).
    // The caller keeps ownership and must outlive its use.
    static void setInstance(InstallerLauncher *launcher);
};

// Starts "powershell -NoProfile -NonInteractive -Command Start-Process ..."
// with the installer's silent switches and waits for PowerShell, which ends
// as soon as the installer has started. Exit code 0 calls onStarted (by
// default: the diagnostic log is written out and the program quits with
// exit code 0); any other outcome fails with ProcessError("powershell",
// "installer").
class PowerShellInstallerLauncher final : public InstallerLauncher {
public:
    explicit PowerShellInstallerLauncher(std::function<void()> onStarted = {});

    bool canInstall() const override { return true; }
    QCoro::Task<> launch(QString installerPath) override;

    // The arguments given to "powershell" for an installer path; single
    // quotes in the path are doubled, as PowerShell reads them inside a
    // single-quoted string.
    static QStringList arguments(const QString &installerPath);

private:
    std::function<void()> m_onStarted;
};

// The launcher of platforms where the program does not install its own
// updates (Linux): every launch fails with InstallerUnavailableError.
class UnavailableInstallerLauncher final : public InstallerLauncher {
public:
    bool canInstall() const override { return false; }
    QCoro::Task<> launch(QString installerPath) override;
};
