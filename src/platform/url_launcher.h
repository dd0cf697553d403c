// Opens addresses (web pages, mail and phone links, local files) in the
// system's own applications. Tests replace the process-wide launcher with a
// recording fake, so nothing is opened while they run.
#pragma once

#include <QUrl>

#include <qcoro/qcorotask.h>

class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;

    // Hands the address to the system; answers whether an application took
    // it. May throw where the platform reports a failure as an error.
    virtual QCoro::Task<bool> openUrl(QUrl url) = 0;

    // The process-wide launcher: the desktop one unless a test replaced it.
    static UrlLauncher &instance();
    // Replaces the process-wide launcher (nullptr restores the desktop one).
    // The caller keeps ownership and must outlive its use.
    static void setInstance(UrlLauncher *launcher);
};

// The desktop launcher over QDesktopServices.
class DesktopUrlLauncher final : public UrlLauncher {
public:
    QCoro::Task<bool> openUrl(QUrl url) override;
};
