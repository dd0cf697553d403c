// The application's router: the stack of pages the window shows, changed by
// navigations that pass the redirect first. A navigation follows at most
// kRedirectLimit redirects in a row; the page it ends at is matched to its
// route (app_routes.h). Observers hear of every push, pop, replacement and
// removal (the diagnostic log's observer writes them under "pagina"); the
// QML StackView follows the changes stream.
//
// Navigations run one after another in the order they were asked for, each
// waiting for its redirect (which may read the database) before the next
// starts. A router is replaced, not reset, when the session changes
// (app_router_provider.h); dispose() makes the old one inert.
//
// Lifetime: created only through create(), held by shared_ptr; a running
// navigation holds the router. Everything runs on the UI thread.
#pragma once

#include "core/diagnostics/navigator_observer.h"
#include "core/router/app_routes.h"
#include "core/utils/stream.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AsyncCompletion;

// What changed in the page stack, with the stack as it now is.
struct RouterChange {
    enum class Kind {
        // The whole stack was replaced (go, and the first navigation).
        reset,
        push,
        pop,
        // The top page was replaced.
        replace,
    };
    Kind kind = Kind::reset;
    QList<RoutePage> pages;
};

class AppRouter : public std::enable_shared_from_this<AppRouter> {
    struct CreateKey {};

public:
    // Where a navigation to a location goes instead, or none to stay there.
    using Redirect = std::function<QCoro::Task<std::optional<QString>>(QString location)>;

    static constexpr int kRedirectLimit = 5;

    static std::shared_ptr<AppRouter> create(Redirect redirect,
                                             std::vector<std::unique_ptr<NavigatorObserver>> observers,
                                             QString initialLocation = QStringLiteral("/"),
                                             int redirectLimit = kRedirectLimit);
    AppRouter(CreateKey, Redirect redirect, std::vector<std::unique_ptr<NavigatorObserver>> observers,
              QString initialLocation, int redirectLimit);
    ~AppRouter();
    AppRouter(const AppRouter &) = delete;
    AppRouter &operator=(const AppRouter &) = delete;

    // Navigates to the initial location (with go). Its failure is logged.
    void start();
    // After dispose() nothing changes any more and nothing is reported;
    // navigations still waiting end with false.
    void dispose();

    const QList<RoutePage> &pages() const { return m_pages; }
    std::optional<RoutePage> currentPage() const;
    Stream<RouterChange> changes() const { return m_changes.stream(); }

    // Each navigation answers whether it changed the stack: false when the
    // router was disposed, the redirects exceeded the limit, or (for go) the
    // stack already showed just that location. A failing redirect fails the
    // task and leaves the stack alone.
    // Replaces the whole stack by the page of location.
    QCoro::Task<bool> go(QString location);
    // Puts the page of location on top.
    QCoro::Task<bool> push(QString location);
    // Replaces the top page by the page of location.
    QCoro::Task<bool> replace(QString location);
    // Removes the top page; the last page is never popped.
    bool pop();
    bool canPop() const { return m_pages.size() > 1; }
    // The top page has a way back: a page below it, or a home it stands
    // above (AppRoutes::homeAbove).
    bool canGoBack() const;
    // The way back of the top page: pops it, or, alone on the stack, goes to
    // the home it stands above. False when it has none.
    QCoro::Task<bool> back();

    // The page a navigation to location ends at after the redirects, or none
    // when they exceed the limit or end at a location without a route.
    QCoro::Task<std::optional<RoutePage>> resolve(QString location);

private:
    QCoro::Task<bool> navigate(RouterChange::Kind kind, QString location);
    QCoro::Task<bool> navigateInTurn(RouterChange::Kind kind, QString location);
    bool apply(RouterChange::Kind kind, const RoutePage &page);
    void report(RouterChange::Kind kind);

    const Redirect m_redirect;
    const std::vector<std::unique_ptr<NavigatorObserver>> m_observers;
    const QString m_initialLocation;
    const int m_redirectLimit;
    QList<RoutePage> m_pages;
    StreamController<RouterChange> m_changes;
    // Ends when the last navigation asked for has ended: the next one waits
    // for it.
    std::shared_ptr<AsyncCompletion> m_lastNavigation;
    bool m_disposed = false;
};
