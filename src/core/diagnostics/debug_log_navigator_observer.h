// Logs page changes under "pagina": "apre <route>", "chiude <route>" and
// "sostituisce <old route> con <new route>". Removals are not logged.
#pragma once

#include "core/diagnostics/debug_log.h"
#include "core/diagnostics/navigator_observer.h"

class DebugLogNavigatorObserver final : public NavigatorObserver {
public:
    explicit DebugLogNavigatorObserver(DebugLog &log = DebugLog::instance()) : m_log(log) {}

    void didPush(const NavigatorRoute *route, const NavigatorRoute *previous) override;
    void didPop(const NavigatorRoute *route, const NavigatorRoute *previous) override;
    void didReplace(const NavigatorRoute *newRoute, const NavigatorRoute *oldRoute) override;
    void didRemove(const NavigatorRoute *, const NavigatorRoute *) override {}

    // "-" for none, else the name, the page key, "finestra" for a pop-up, or
    // the route's kind, whichever comes first.
    static QString describe(const NavigatorRoute *route);

private:
    DebugLog &m_log;
};
