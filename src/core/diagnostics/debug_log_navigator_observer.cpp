// Route descriptions and the "pagina" lines.
#include "core/diagnostics/debug_log_navigator_observer.h"

namespace {
// Turns navigation callbacks into log lines made of a verb and the text describe() picks for each
// route, so a missing route still gives a readable line.
const QString kPage = QStringLiteral("pagina");
}

QString DebugLogNavigatorObserver::describe(const NavigatorRoute *route)
{
    if (!route) {
        return QStringLiteral("-");
    }
    if (!route->name.isEmpty()) {
        return route->name;
    }
    // The key is tried before the pop-up test, so an unnamed pop-up with a page key is logged by
    // that key.
    if (!route->pageKey.isEmpty()) {
        return route->pageKey;
    }
    if (route->isPopup) {
        return QStringLiteral("finestra");
    }
    return route->typeName;
}

void DebugLogNavigatorObserver::didPush(const NavigatorRoute *route, const NavigatorRoute *)
{
    m_log.add(kPage, QStringLiteral("apre ") + describe(route));
}

void DebugLogNavigatorObserver::didPop(const NavigatorRoute *route, const NavigatorRoute *)
{
    m_log.add(kPage, QStringLiteral("chiude ") + describe(route));
}

void DebugLogNavigatorObserver::didReplace(const NavigatorRoute *newRoute, const NavigatorRoute *oldRoute)
{
    // The old route is written first, the reverse of the parameter order.
    m_log.add(kPage, QStringLiteral("sostituisce ") + describe(oldRoute) + QStringLiteral(" con ") +
                         describe(newRoute));
}
