// The operations of TourAutoStart (core/tour/tour_auto_start.h): they walk a
// route with this feature's controller.
#include "core/tour/tour_auto_start.h"

#include "core/diagnostics/uncaught_errors.h"
#include "core/session/session_providers.h"
#include "features/tour/data/tour_progress_storage.h"
#include "features/tour/presentation/providers/tour_providers.h"

#include <QDebug>
#include <QPointer>
#include <QQuickWindow>

// Starts a route automatically or on request and leaves the walking to the tour controller. An
// automatic start goes from scheduleTourStartup() through startupGuarded() to maybeStart(), which
// checks the run, the session and the saved progress in that order. restart() takes none of those
// automatic checks except the session.
QCoro::Task<> TourAutoStart::maybeStart(ProviderContainer &container, const TourRoute &route)
{
    if (startedThisRun()) {
        co_return;
    }
    const std::optional<UserScope> scope = UserScope::of(container.read(sessionProvider));
    // Returning before markStarted() leaves the run unmarked, so a later call can still start the
    // tour once a session exists.
    if (!scope) {
        qDebug().noquote() << QStringLiteral("[Tour] avvio rimandato: sessione non ancora disponibile.");
        co_return;
    }
    // Marked before the first co_await, so a second call made while the tour is starting stops at
    // the check above.
    markStarted();
    const TourProgress progress = TourProgressStorage::load(*scope);
    if (progress.completed || progress.dismissed) {
        const auto flag = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
        qDebug().noquote() << QStringLiteral(
                                  "[Tour] avvio automatico non necessario (completata: %1, rifiutata: %2).")
                                  .arg(flag(progress.completed), flag(progress.dismissed));
        co_return;
    }
    if (route.steps().isEmpty()) {
        co_return;
    }
    co_await container.notifier(tourControllerProvider).start(route, progress.lastStepId);
}

// The reset comes first and no step id is passed, so the route begins at its first step even after
// a completed or declined tour.
QCoro::Task<> TourAutoStart::restart(ProviderContainer &container, const TourRoute &route)
{
    const std::optional<UserScope> scope = UserScope::of(container.read(sessionProvider));
    if (!scope) {
        co_return;
    }
    TourProgressStorage::reset(*scope);
    co_await container.notifier(tourControllerProvider).start(route);
}

namespace {
QCoro::Task<> startupGuarded(ProviderContainer &container, const TourRoute &route)
{
    try {
        co_await TourAutoStart::maybeStart(container, route);
    } catch (...) {
        qDebug().noquote() << QStringLiteral("[Tour] avvio automatico non riuscito: %1\n%2")
                                  .arg(UncaughtErrors::describe(std::current_exception()),
                                       UncaughtErrors::currentStackTrace());
    }
}
} // namespace

void TourAutoStart::scheduleTourStartup(ProviderContainer &container, const TourRoute &route,
                                        QQuickWindow *window)
{
    if (!window) {
        UncaughtErrors::runDetached(startupGuarded(container, route));
        return;
    }
    // The lambda only creates the coroutine, which holds references to the container and the
    // route, so both must outlive the frame and the task.
    ProviderContainer *target = &container;
    const TourRoute *routed = &route;
    QObject::connect(
        window, &QQuickWindow::afterAnimating, window,
        [target, routed] { UncaughtErrors::runDetached(startupGuarded(*target, *routed)); },
        Qt::SingleShotConnection);
    // An idle window draws no frames, so one is requested to make afterAnimating fire.
    window->update();
}
