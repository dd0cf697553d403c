// The guided tour's once-per-run start: the flag that says the tour was
// already offered to a signed-in user in this run of the program. Logout
// clears it, so the next sign-in in the same run may start its role's tour
// again; the forced logout leaves it set.
#pragma once

class TourAutoStart {
public:
    static bool startedThisRun() { return s_startedThisRun; }
    static void markStarted() { s_startedThisRun = true; }
    static void clearStartedThisRun() { s_startedThisRun = false; }

private:
    // Touched on the UI thread only.
    static inline bool s_startedThisRun = false;
};
