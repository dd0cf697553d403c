// The running guided tour: TourState (the route, the position in it and
// whether it runs) and TourController, which walks the route. Before a step
// shows, the controller asks the current shell (tourNavigatorProvider) to
// show the step's section and skips a step whose section the shell refuses;
// every shown step is saved as the user's progress, so an interrupted tour
// resumes there and a finished or skipped one does not start again.
#pragma once

#include "core/providers/providers.h"
#include "core/session/user_scope.h"
#include "features/tour/domain/tour_progress.h"
#include "features/tour/domain/tour_route.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

struct TourState {
    // A route constant (clientTour() ...), or null when idle.
    const TourRoute *route = nullptr;
    int index = 0;
    bool active = false;

    TourState copyWith(int nextIndex) const { return TourState{route, nextIndex, active}; }
    // The step at index, or null.
    const TourStep *currentStep() const
    {
        if (!route || index < 0 || index >= route->steps().size()) {
            return nullptr;
        }
        return &route->steps()[index];
    }
    int stepCount() const { return route ? static_cast<int>(route->steps().size()) : 0; }
    bool operator==(const TourState &) const = default;
};

class TourController : public StateNotifier<TourState> {
public:
    explicit TourController(TourState initial);
    ~TourController() override;
    void attach(Ref ref);

    // Starts `route` at the step `resumeFromStepId` when it is one of the
    // route's, else at the first.
    QCoro::Task<> start(const TourRoute &route, std::optional<QString> resumeFromStepId = std::nullopt);
    QCoro::Task<> next();
    QCoro::Task<> previous();
    // Ends the tour as declined at the current step.
    QCoro::Task<> skip();
    // Ends the tour; saves it completed (no step) or stopped at the current
    // step.
    QCoro::Task<> finish(bool completed, bool dismissed = false);
    // Ends the tour and saves nothing: the next automatic start resumes at
    // the step shown last.
    void abort();

    // How long a step waits for a shell to set its switcher.
    static constexpr qint64 navigatorWaitMs = 2000;
    static constexpr qint64 navigatorPollMs = 16;

private:
    QCoro::Task<> applyCurrentStep();
    std::optional<UserScope> scope() const;

    ProviderContainer *m_container = nullptr;
    // Cleared when the controller goes, so that a step waiting for the shell
    // does not touch it afterwards.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

inline const StateProvider<TourState, TourController>
    tourControllerProvider([](Ref) { return TourState{}; }, {.name = "tourControllerProvider"});
