// The desktop URL launcher and the process-wide instance.
#include "platform/url_launcher.h"

#include <QDesktopServices>

namespace {
UrlLauncher *g_launcher = nullptr;
} // namespace

UrlLauncher &UrlLauncher::instance()
{
    // Looked up on each call, so a replacement affects later calls, while a reference taken
    // earlier still points at the previous launcher.
    if (g_launcher) {
        return *g_launcher;
    }
    static DesktopUrlLauncher desktop;
    return desktop;
}

void UrlLauncher::setInstance(UrlLauncher *launcher)
{
    g_launcher = launcher;
}

QCoro::Task<bool> DesktopUrlLauncher::openUrl(QUrl url)
{
    co_return QDesktopServices::openUrl(url);
}
