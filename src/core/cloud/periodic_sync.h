// The periodic sync: while a user is signed in, every 60 seconds one tick
// re-checks the backend sign-in and, when it is active, runs the sync steps
// (sync_tick_steps.h). A tick that finds the account revoked ends the
// session on this device.
//
// Not here: the first sync right after sign-in (the sign-in runs its own),
// and the providers it is wired to (periodic_sync_provider.h).
//
// Lifetime: created only through create(), so it is always held by a
// shared_ptr; a running tick holds it too, so it outlives every suspension
// of the tick. Everything runs on the UI thread; the running flag is a plain
// member.
#pragma once

#include "core/cloud/sync_tick_steps.h"
#include "core/session/app_session.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ClockTimer;

class PeriodicSync : public std::enable_shared_from_this<PeriodicSync> {
    struct CreateKey {};

public:
    static constexpr qint64 kIntervalMs = 60 * 1000;

    // What a tick needs from the rest of the program.
    struct Hooks {
        // The services of a tick, asked for when the tick starts.
        std::function<SyncTickServices()> services;
        // Ends the session after the backend revoked the account: sets the
        // forced-logout reason, then clears the session.
        std::function<void()> forceLogout;
    };

    static std::shared_ptr<PeriodicSync> create(Hooks hooks, std::vector<SyncTickStep> steps);
    PeriodicSync(CreateKey, Hooks hooks, std::vector<SyncTickStep> steps);
    ~PeriodicSync();
    PeriodicSync(const PeriodicSync &) = delete;
    PeriodicSync &operator=(const PeriodicSync &) = delete;

    // Cancels the armed timer; for a session, arms a new one whose every
    // firing runs a tick with that session. The first tick comes one
    // interval later.
    void setSession(const std::optional<AppSession> &session);
    // Cancels the timer for good. A tick that is running goes on to its end
    // but no longer touches the session.
    void dispose();

    bool isArmed() const;
    bool isTicking() const { return m_running; }

    // One tick for session: returns at once while another tick runs. A
    // failure escaping a step ends the tick and travels through the task.
    QCoro::Task<void> runSyncTick(AppSession session);

private:
    void onTimeout();

    Hooks m_hooks;
    const std::vector<SyncTickStep> m_steps;
    // Created on first arming; stopped, never destroyed, on a session change,
    // which may come from inside the timer's own firing (a forced logout).
    std::unique_ptr<ClockTimer> m_timer;
    std::optional<AppSession> m_armedSession;
    bool m_running = false;
    bool m_disposed = false;
};
