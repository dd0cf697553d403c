// The installer launchers: the PowerShell command with the installer's path
// quoted, run against a stand-in "powershell" on the PATH that records its
// arguments and ends with a chosen exit code; and the launcher of platforms
// that do not install their own updates.
#include "platform/installer_launcher.h"

#include "support/await_task.h"
#include "support/scoped_env.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Writes an executable "powershell" into dir that stores its arguments, one a
// line, in <dir>/arguments.txt and exits with exitCode.
bool writeFakePowerShell(const QTemporaryDir &dir, int exitCode)
{
    QFile script(dir.filePath(QStringLiteral("powershell")));
    if (!script.open(QIODevice::WriteOnly)) {
        return false;
    }
    // The quoted "$@" keeps an argument with spaces on one line. The arguments are written before
    // the exit, so they are recorded for a failing exit code too. The %s is left for printf, since
    // arg() replaces only numbered markers.
    script.write(
        QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\nexit %2\n")
            .arg(dir.filePath(QStringLiteral("arguments.txt")))
            .arg(exitCode)
            .toUtf8());
    script.close();
    // A new file is not executable by default, and without the owner's execute bit the search
    // along the PATH would not accept it.
    return script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QStringList recordedArguments(const QTemporaryDir &dir)
{
    QFile file(dir.filePath(QStringLiteral("arguments.txt")));
    if (!file.open(QIODevice::ReadOnly)) {
        // A script that never ran leaves no file, and the empty list then differs from the
        // expected arguments.
        return {};
    }
    // Drops the empty piece after the last newline. An empty argument would vanish the same way,
    // and one with a newline would count as two.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

TEST(InstallerLauncherTest, PowerShellCommandDoublesSingleQuotes)
{
    struct Case {
        const char *path;
        const char *quoted;
    };
    // Inside single quotes PowerShell reads two quotes as one and leaves backslashes alone. In the
    // last path three quotes become six, and one more is added at each end.
    const QList<Case> cases = {
        {R"(C:\Users\Ann\AppData\Local\Temp\Vantoro-Update\Vantoro-Setup-1.2.0.exe)",
         R"('C:\Users\Ann\AppData\Local\Temp\Vantoro-Update\Vantoro-Setup-1.2.0.exe')"},
        {R"(C:\Users\O'Brien\Temp\Vantoro-Setup-1.2.0.exe)",
         R"('C:\Users\O''Brien\Temp\Vantoro-Setup-1.2.0.exe')"},
        {"C:\\Temp\\a''b'.exe", "'C:\\Temp\\a''''b''.exe'"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(
            PowerShellInstallerLauncher::arguments(QString::fromUtf8(c.path)),
            QStringList({"-NoProfile", "-NonInteractive", "-Command",
                         QStringLiteral("Start-Process -FilePath %1 -ArgumentList "
                                        "'/SILENT','/SUPPRESSMSGBOXES','/NORESTART','/CLOSEAPPLICATIONS'")
                             .arg(QString::fromUtf8(c.quoted))}))
            << c.path;
    }
}

TEST(InstallerLauncherTest, PowerShellEndingWellEndsTheProgramOtherwiseFails)
{
    struct Case {
        int exitCode;
        bool started;
    };
    for (const Case c : {Case{0, true}, Case{1, false}}) {
        SCOPED_TRACE(c.exitCode);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(writeFakePowerShell(dir, c.exitCode));
        ScopedEnv env;
        env.set("PATH", dir.path().toUtf8() + ":" + qgetenv("PATH"));

        int ended = 0;
        // The callback stands where the program would end, so the test counts the calls instead of
        // quitting.
        PowerShellInstallerLauncher launcher([&ended] { ++ended; });
        const QString installer = QStringLiteral("/tmp/Vantoro-Update/it's.exe");
        if (c.started) {
            awaitTask(launcher.launch(installer));
        } else {
            // Caught by hand rather than with EXPECT_THROW, so that the error's executable and
            // message can be checked as well.
            try {
                awaitTask(launcher.launch(installer));
                ADD_FAILURE() << "a failing PowerShell was taken for a started installer";
            } catch (const ProcessError &e) {
                EXPECT_EQ(e.executable(), QStringLiteral("powershell"));
                EXPECT_EQ(e.message(), QStringLiteral("installer"));
            }
        }
        EXPECT_EQ(ended, c.started ? 1 : 0);
        // Checked for both exit codes: the apostrophe in the path must survive the real process
        // call, not only the building of the list.
        EXPECT_EQ(recordedArguments(dir), PowerShellInstallerLauncher::arguments(installer));
    }
}

TEST(InstallerLauncherTest, MissingPowerShellFails)
{
    QTemporaryDir empty;
    ScopedEnv env;
    // Replaces the PATH instead of extending it, so a powershell installed on the machine is not
    // found there.
    env.set("PATH", empty.path().toUtf8());
    int ended = 0;
    PowerShellInstallerLauncher launcher([&ended] { ++ended; });
    EXPECT_THROW(awaitTask(launcher.launch(QStringLiteral("/tmp/x.exe"))), ProcessError);
    EXPECT_EQ(ended, 0);
}

TEST(InstallerLauncherTest, ThisPlatformDoesNotInstallItsOwnUpdates)
{
#ifndef Q_OS_WIN
    EXPECT_FALSE(InstallerLauncher::instance().canInstall());
    EXPECT_THROW(awaitTask(InstallerLauncher::instance().launch(QStringLiteral("/tmp/x.exe"))),
                 InstallerUnavailableError);
#endif
    UnavailableInstallerLauncher unavailable;
    InstallerLauncher::setInstance(&unavailable);
    EXPECT_EQ(&InstallerLauncher::instance(), &unavailable);
    // Takes back the pointer to the local launcher before it goes out of scope, so later tests do
    // not reach a destroyed object.
    InstallerLauncher::setInstance(nullptr);
}
