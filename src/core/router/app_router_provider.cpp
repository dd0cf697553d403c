// The router of the current session.
#include "core/router/app_router_provider.h"

#include "core/database/app_database_provider.h"
#include "core/diagnostics/debug_log_navigator_observer.h"
#include "core/router/app_redirect.h"
#include "core/session/session_providers.h"

// Builds the router for one session and starts it. Session and database are both watched, so a
// change of either builds a new router; the redirect keeps the values of this build.
std::shared_ptr<AppRouter> buildAppRouter(Ref ref)
{
    const std::optional<AppSession> session = ref.watch(sessionProvider);
    const std::shared_ptr<AppDatabase> database = ref.watch(appDatabaseProvider);
    std::vector<std::unique_ptr<NavigatorObserver>> observers;
    observers.push_back(std::make_unique<DebugLogNavigatorObserver>());
    auto router = AppRouter::create(
        [session, database](QString location) { return appRedirect(session, database, std::move(location)); },
        std::move(observers));
    // Registered before start(), so the router's first navigation already has its end arranged.
    ref.onDispose([router] { router->dispose(); });
    router->start();
    return router;
}
