// An InstallerLauncher for tests: records every installer it is asked to
// start, with the file's content at that moment, and succeeds or fails as
// told; installs itself as the process-wide launcher for its lifetime.
#pragma once

#include "platform/installer_launcher.h"

#include <QFile>
#include <QList>

#include <exception>

class FakeInstallerLauncher final : public InstallerLauncher {
public:
    FakeInstallerLauncher() { InstallerLauncher::setInstance(this); }
    ~FakeInstallerLauncher() override { InstallerLauncher::setInstance(nullptr); }

    struct Launch {
        QString path;
        QByteArray content; // of the file when it was launched
    };
    QList<Launch> launches;
    // When set, launch() fails with it (after recording the call).
    std::exception_ptr error;

    bool canInstall() const override { return !error; }
    QCoro::Task<> launch(QString installerPath) override
    {
        QFile file(installerPath);
        launches.append({installerPath, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray()});
        if (error) {
            std::rethrow_exception(error);
        }
        co_return;
    }
};
