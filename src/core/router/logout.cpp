// The steps of a logout.
#include "core/router/logout.h"

#include "core/cloud/cloud_sync_service_provider.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/router/shell_navigation.h"
#include "core/session/session_providers.h"
#include "core/tour/tour_auto_start.h"

#include <QDebug>

// Ends the session on the device first and at the backend last, so the local steps have run
// whatever becomes of the backend call. The sign-out runs detached, and its outcome is not
// reported to the caller.
void performLogout(ProviderContainer &container)
{
    container.notifier(sessionProvider).logout();
    _resetShellNavigation(container);
    TourAutoStart::clearStartedThisRun();
    std::shared_ptr<CloudSyncService> cloud;
    // Only the backend sign-out is skipped when the service cannot be read.
    try {
        cloud = container.read(cloudSyncServiceProvider);
    } catch (const std::exception &error) {
        // Without a backend client there is no backend sign-in to end.
        qDebug().noquote() << QStringLiteral("[Router] uscita senza servizio cloud: %1")
                                  .arg(QString::fromUtf8(error.what()));
        return;
    }
    UncaughtErrors::runDetached(cloud->signOutCloud());
}

void _resetShellNavigation(ProviderContainer &container)
{
    // setState is silent when the value is unchanged, so a shell already at 0 notifies no one.
    container.notifier(officeShellTabIndexProvider).setState(0);
    container.notifier(technicianShellTabIndexProvider).setState(0);
    container.notifier(superAdminShellTabIndexProvider).setState(0);
    container.notifier(clientTabRequestProvider).setState(std::nullopt);
}
