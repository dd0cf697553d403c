// The periodic sync's timer and tick.
#include "core/cloud/periodic_sync.h"

#include "core/cloud/cloud_sync_service.h"

#include "core/diagnostics/uncaught_errors.h"
#include "core/utils/scope_guard.h"
#include "platform/clock.h"

// Runs a sync tick on each firing of one repeating timer: the cloud session is checked first, then
// the steps that apply run one after another in list order. The running flag keeps ticks from
// overlapping, and the disposed flag blocks new ticks and re-arming. A tick works on its own copy
// of the session, so a session change during it does not alter the tick in progress.
std::shared_ptr<PeriodicSync> PeriodicSync::create(Hooks hooks, std::vector<SyncTickStep> steps)
{
    return std::make_shared<PeriodicSync>(CreateKey{}, std::move(hooks), std::move(steps));
}

PeriodicSync::PeriodicSync(CreateKey, Hooks hooks, std::vector<SyncTickStep> steps)
    : m_hooks(std::move(hooks)), m_steps(std::move(steps))
{
}

PeriodicSync::~PeriodicSync() = default;

void PeriodicSync::setSession(const std::optional<AppSession> &session)
{
    // Stopping first restarts the interval: a change 50 seconds into a period puts the next tick a
    // full 60 seconds away.
    if (m_timer) {
        m_timer->stop();
    }
    m_armedSession = session;
    if (!session || m_disposed) {
        return;
    }
    if (!m_timer) {
        m_timer = Clock::instance().createTimer([this] { onTimeout(); });
    }
    m_timer->start(kIntervalMs, true);
}

void PeriodicSync::dispose()
{
    m_disposed = true;
    m_armedSession.reset();
    if (m_timer) {
        m_timer->stop();
    }
}

bool PeriodicSync::isArmed() const
{
    return m_timer && m_timer->isActive();
}

void PeriodicSync::onTimeout()
{
    if (m_armedSession && !m_disposed) {
        UncaughtErrors::runDetached(runSyncTick(*m_armedSession));
    }
}

QCoro::Task<void> PeriodicSync::runSyncTick(AppSession session)
{
    if (m_running || m_disposed) {
        co_return;
    }
    // Declared before the guard, so it is released after it: the object still exists when the
    // guard clears m_running.
    const auto self = shared_from_this();
    m_running = true;
    // Cleared however the tick ends, a failure of a step included.
    const ScopeGuard notRunning([this] { m_running = false; });

    const SyncTickServices services = m_hooks.services();
    const CloudSessionState state = co_await services.cloud->ensureCloudSession();
    if (state == CloudSessionState::revoked) {
        // dispose() may have run during the wait above; the session is then left alone, but the
        // cloud sign-out still follows.
        if (!m_disposed) {
            m_hooks.forceLogout();
        }
        co_await services.cloud->signOutCloud();
        co_return;
    }
    if (state != CloudSessionState::active) {
        // Offline, or the backend did not confirm the account: nothing else
        // is tried until the next tick.
        co_return;
    }
    for (const SyncTickStep &step : m_steps) {
        if (step.appliesTo(session)) {
            co_await step.run(services, session);
        }
    }
}
