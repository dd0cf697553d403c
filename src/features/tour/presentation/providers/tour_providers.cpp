/*
 * Runs a guided tour as a state machine: start, next and previous set the new state first and then
 * apply its step, which switches section and saves the progress. Applying can wait, so the state
 * may change or the controller may be destroyed meanwhile; both are checked after waiting.
 * attach() has to come before start(), because the session, the navigator and the scope are read
 * through the container.
 */
#include "features/tour/presentation/providers/tour_providers.h"

#include "core/session/session_providers.h"
#include "core/tour/tour_navigator.h"
#include "features/tour/data/tour_progress_storage.h"
#include "platform/clock.h"

#include <QDebug>

TourController::TourController(TourState initial) : StateNotifier<TourState>(std::move(initial)) {}

// A suspended applyCurrentStep() holds its own share of this flag, so it can still read it after
// the controller is gone.
TourController::~TourController()
{
    *m_alive = false;
}

void TourController::attach(Ref ref)
{
    m_container = &ref.container();
}

std::optional<UserScope> TourController::scope() const
{
    return UserScope::of(m_container->read(sessionProvider));
}

QCoro::Task<> TourController::start(const TourRoute &route, std::optional<QString> resumeFromStepId)
{
    // An id the route no longer contains gives none, and the tour starts at step 0.
    const std::optional<int> resumed = resumeFromStepId ? route.indexOfStep(*resumeFromStepId) : std::nullopt;
    setState(TourState{&route, resumed.value_or(0), true});
    co_await applyCurrentStep();
}

QCoro::Task<> TourController::next()
{
    const TourState now = state();
    if (!now.active) {
        co_return;
    }
    // In a route of ten steps, index 8 moves on to 9, while index 9 finishes the tour as
    // completed.
    if (!now.route || now.index < now.stepCount() - 1) {
        setState(now.copyWith(now.index + 1));
        co_await applyCurrentStep();
    } else {
        co_await finish(true);
    }
}

QCoro::Task<> TourController::previous()
{
    const TourState now = state();
    if (!now.active || now.index <= 0) {
        co_return;
    }
    setState(now.copyWith(now.index - 1));
    co_await applyCurrentStep();
}

QCoro::Task<> TourController::skip()
{
    co_await finish(false, true);
}

QCoro::Task<> TourController::finish(bool completed, bool dismissed)
{
    // The step id is copied before the state is cleared, since the current step can't be read from
    // the state afterwards.
    const TourStep *step = state().currentStep();
    const std::optional<QString> stepId = step ? std::optional<QString>(step->id) : std::nullopt;
    setState(TourState{});
    if (const std::optional<UserScope> userScope = scope()) {
        TourProgressStorage::save(*userScope,
                                  TourProgress{completed ? std::nullopt : stepId, completed, dismissed});
    }
    co_return;
}

// Unlike skip(), this writes nothing, so the progress saved for the last step stays as the resume
// point.
void TourController::abort()
{
    if (state().active) {
        setState(TourState{});
    }
}

QCoro::Task<> TourController::applyCurrentStep()
{
    const std::shared_ptr<bool> alive = m_alive;
    // The state this application shows. A button pressed while it waits
    // changes the state and starts an application of its own; this one then
    // stops without saving or advancing, so that it never overwrites what
    // the newer one (or a skip) decided.
    const TourState begun = state();
    const TourStep *step = begun.currentStep();
    if (!step) {
        co_await finish(true);
        co_return;
    }
    if (step->hasSection()) {
        Clock &clock = Clock::instance();
        const qint64 waitStart = clock.nowMs();
        std::optional<TourNavigator> navigator = m_container->read(tourNavigatorProvider);
        while (!navigator && clock.nowMs() - waitStart < navigatorWaitMs) {
            co_await clock.delay(navigatorPollMs);
            // Checked before any member is touched, as the controller may have been destroyed
            // during the delay.
            if (!*alive) {
                co_return;
            }
            navigator = m_container->read(tourNavigatorProvider);
        }
        if (state() != begun) {
            co_return;
        }
        if (!navigator) {
            qDebug().noquote()
                << QStringLiteral("[Tour] navigatore non registrato: \"%1\" mostrato senza cambio sezione.")
                       .arg(step->id);
        } else {
            const TourNavigator switcher = *navigator;
            QCoro::Task<bool> switching = switcher(step->section);
            const bool shown = co_await std::move(switching);
            if (!*alive || state() != begun) {
                co_return;
            }
            if (!shown) {
                qDebug().noquote()
                    << QStringLiteral("[Tour] sezione non disponibile, passo \"%1\" saltato.").arg(step->id);
                // Unavailable sections are passed over one by one: from index 3 the tour goes to
                // 4, and from the last index it completes. Returning afterwards keeps this step
                // from being saved over the later one.
                if (begun.index < begun.stepCount() - 1) {
                    setState(begun.copyWith(begun.index + 1));
                    co_await applyCurrentStep();
                } else {
                    co_await finish(true);
                }
                co_return;
            }
        }
    }
    // Saving with both flags false also reopens a tour that was completed or dismissed before.
    // Without a user scope nothing is saved.
    if (const std::optional<UserScope> userScope = scope()) {
        TourProgressStorage::save(*userScope, TourProgress{step->id, false, false});
    }
}
