// The guided tour's start: once per run when a role shell first shows, and
// again from the settings' restart card. The flag says the tour was already
// offered to a signed-in user in this run of the program. Logout clears it,
// so the next sign-in in the same run may start its role's tour again; the
// forced logout leaves it set.
//
// The operations walk a TourRoute with the tour controller, both of the tour
// feature; they are defined there (features/tour/presentation/
// tour_auto_start.cpp), so a program that calls them links the tour library.
#pragma once

#include <QCoro/QCoroTask>

class ProviderContainer;
class TourRoute;

class TourAutoStart {
public:
    static bool startedThisRun() { return s_startedThisRun; }
    static void markStarted() { s_startedThisRun = true; }
    static void clearStartedThisRun() { s_startedThisRun = false; }

    // Starts `route` for the signed-in user unless the tour was offered in
    // this run already, or the user's saved progress is completed or
    // dismissed; an unfinished tour resumes at its saved step. Before a
    // session exists it does nothing and leaves the flag clear.
    static QCoro::Task<> maybeStart(ProviderContainer &container, const TourRoute &route);
    // Deletes the user's saved progress and starts `route` from its first
    // step, replacing a tour that runs. Without a session it does nothing.
    static QCoro::Task<> restart(ProviderContainer &container, const TourRoute &route);
    // maybeStart at the end of the next frame of `window`'s scene (right
    // away without a window); a failure is printed, never thrown.
    static void scheduleTourStartup(ProviderContainer &container, const TourRoute &route,
                                    class QQuickWindow *window);

private:
    // Touched on the UI thread only.
    static inline bool s_startedThisRun = false;
};
