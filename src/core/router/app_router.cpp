// Navigations of the router: redirects, the page stack and its reports.
#include "core/router/app_router.h"

#include "core/cloud/async_completion.h"
#include "core/diagnostics/uncaught_errors.h"

#include <QDebug>
#include <QStringList>

namespace {

// Runs navigations through a queue and keeps the page stack they change. go, push and replace all
// enter navigate, which waits for the navigation before it; navigateInTurn then has resolve follow
// the redirects, and apply changes the stack, tells the observers and reports the change. pop
// skips the queue and acts at once. Observers get pointers to local NavigatorRoute values, valid
// only during the call.
NavigatorRoute routeOf(const RoutePage &page)
{
    // Router pages are described by their key, the matched location.
    return NavigatorRoute{QString(), page.path, false, QStringLiteral("RoutePage")};
}

} // namespace

std::shared_ptr<AppRouter> AppRouter::create(Redirect redirect,
                                             std::vector<std::unique_ptr<NavigatorObserver>> observers,
                                             QString initialLocation, int redirectLimit)
{
    // resolve and navigate call shared_from_this, which throws unless a shared_ptr owns the
    // router. make_shared needs a public constructor, so the private CreateKey type marks it as
    // meant for this function.
    return std::make_shared<AppRouter>(CreateKey{}, std::move(redirect), std::move(observers),
                                       std::move(initialLocation), redirectLimit);
}

AppRouter::AppRouter(CreateKey, Redirect redirect, std::vector<std::unique_ptr<NavigatorObserver>> observers,
                     QString initialLocation, int redirectLimit)
    : m_redirect(std::move(redirect)), m_observers(std::move(observers)),
      m_initialLocation(std::move(initialLocation)), m_redirectLimit(redirectLimit)
{
}

AppRouter::~AppRouter() = default;

void AppRouter::start()
{
    // The lambda drops the bool, because runDetached is given a task without a result. It takes
    // the navigation as a parameter, not a capture, so the task lives in the coroutine's own
    // frame.
    UncaughtErrors::runDetached([](QCoro::Task<bool> navigation) -> QCoro::Task<> {
        co_await std::move(navigation);
    }(go(m_initialLocation)));
}

void AppRouter::dispose()
{
    // A navigation suspended in its redirect sees this flag when it resumes and leaves the stack
    // alone. The pages themselves stay, so currentPage still answers.
    m_disposed = true;
    m_changes.close();
}

std::optional<RoutePage> AppRouter::currentPage() const
{
    if (m_pages.isEmpty()) {
        return std::nullopt;
    }
    return m_pages.last();
}

QCoro::Task<bool> AppRouter::go(QString location)
{
    return navigate(RouterChange::Kind::reset, std::move(location));
}

QCoro::Task<bool> AppRouter::push(QString location)
{
    return navigate(RouterChange::Kind::push, std::move(location));
}

QCoro::Task<bool> AppRouter::replace(QString location)
{
    return navigate(RouterChange::Kind::replace, std::move(location));
}

bool AppRouter::pop()
{
    // A pop does not wait its turn, so it can shorten the stack while a navigation is still
    // waiting for its redirect. canPop ensures a page is left for last() below.
    if (m_disposed || !canPop()) {
        return false;
    }
    const RoutePage popped = m_pages.takeLast();
    const NavigatorRoute route = routeOf(popped);
    const NavigatorRoute below = routeOf(m_pages.last());
    for (const auto &observer : m_observers) {
        observer->didPop(&route, &below);
    }
    report(RouterChange::Kind::pop);
    return true;
}

bool AppRouter::canGoBack() const
{
    if (m_disposed || m_pages.isEmpty()) {
        return false;
    }
    return canPop() || AppRoutes::homeAbove(m_pages.last().route).has_value();
}

QCoro::Task<bool> AppRouter::back()
{
    if (pop()) {
        co_return true;
    }
    const std::optional<RoutePage> top = currentPage();
    // pop also answers false on a disposed router, whose pages are still there, hence the second
    // test. Alone on the stack, "/technician/7" leads to "/technician".
    const std::optional<QString> home = top && !m_disposed ? AppRoutes::homeAbove(top->route) : std::nullopt;
    if (!home) {
        co_return false;
    }
    co_return co_await go(*home);
}

QCoro::Task<std::optional<RoutePage>> AppRouter::resolve(QString location)
{
    // Keeps the router, and with it m_redirect, alive while the redirect is awaited.
    const auto self = shared_from_this();
    QStringList visited{location};
    for (;;) {
        const std::optional<QString> target = co_await m_redirect(location);
        // A redirect to the same location counts as staying; otherwise it would repeat until the
        // limit.
        if (!target || *target == location) {
            break;
        }
        visited << *target;
        // visited also holds the starting location, so its size less one is the number of
        // redirects. With a limit of 5 the fifth gives 6 - 1 = 5 and passes, the sixth gives 6 and
        // ends with none. This also ends a cycle between two locations.
        if (visited.size() - 1 > m_redirectLimit) {
            qWarning().noquote() << QStringLiteral("[Router] troppi reindirizzamenti: %1")
                                        .arg(visited.join(QStringLiteral(" → ")));
            co_return std::nullopt;
        }
        location = *target;
    }
    const std::optional<RoutePage> page = AppRoutes::match(location);
    if (!page) {
        qWarning().noquote() << QStringLiteral("[Router] nessuna pagina per %1").arg(location);
    }
    co_return page;
}

QCoro::Task<bool> AppRouter::navigate(RouterChange::Kind kind, QString location)
{
    const auto self = shared_from_this();
    const std::shared_ptr<AsyncCompletion> before = m_lastNavigation;
    const auto mine = std::make_shared<AsyncCompletion>();
    // Set before the first wait, so that a navigation asked for meanwhile queues behind this one:
    // with A running, B waits for A and C waits for B.
    m_lastNavigation = mine;
    if (before) {
        co_await before->wait();
    }
    bool changed = false;
    std::exception_ptr error;
    // A failure is held back until finish() has run; if it left here, the navigations queued
    // behind would wait forever.
    try {
        changed = co_await navigateInTurn(kind, std::move(location));
    } catch (...) {
        error = std::current_exception();
    }
    // A later navigation may have put its own completion here, which must stay for the next one to
    // wait on.
    if (m_lastNavigation == mine) {
        m_lastNavigation.reset();
    }
    // The next navigation starts inside this call, once this one is done.
    mine->finish();
    if (error) {
        std::rethrow_exception(error);
    }
    co_return changed;
}

QCoro::Task<bool> AppRouter::navigateInTurn(RouterChange::Kind kind, QString location)
{
    if (m_disposed) {
        co_return false;
    }
    const std::optional<RoutePage> page = co_await resolve(std::move(location));
    // Tested again because dispose() may have run while resolve was waiting.
    if (!page || m_disposed) {
        co_return false;
    }
    co_return apply(kind, *page);
}

bool AppRouter::apply(RouterChange::Kind kind, const RoutePage &page)
{
    const NavigatorRoute route = routeOf(page);
    const std::optional<RoutePage> top = currentPage();
    // A copy taken before the stack changes, so previous still describes the old top page after it
    // has been replaced or removed. It is null on an empty stack.
    const std::optional<NavigatorRoute> topRoute = top ? std::optional(routeOf(*top)) : std::nullopt;
    const NavigatorRoute *previous = topRoute ? &*topRoute : nullptr;
    switch (kind) {
    case RouterChange::Kind::reset: {
        // Compares the full location: from "/office", going to "/office?a=1" is a change. A deeper
        // stack is always reset, even when its top already shows the location.
        if (m_pages.size() == 1 && m_pages.first().location == page.location) {
            return false;
        }
        // The new stack is in place before any observer is called. Observers hear of the new page
        // first, then of each old one from the bottom up.
        const QList<RoutePage> removed = std::exchange(m_pages, {page});
        for (const auto &observer : m_observers) {
            observer->didPush(&route, previous);
        }
        for (const RoutePage &old : removed) {
            const NavigatorRoute oldRoute = routeOf(old);
            for (const auto &observer : m_observers) {
                observer->didRemove(&oldRoute, &route);
            }
        }
        break;
    }
    case RouterChange::Kind::push:
        m_pages.append(page);
        for (const auto &observer : m_observers) {
            observer->didPush(&route, previous);
        }
        break;
    case RouterChange::Kind::replace:
        if (m_pages.isEmpty()) {
            // Returns directly, so the change is reported once, as a reset.
            return apply(RouterChange::Kind::reset, page);
        }
        m_pages.last() = page;
        for (const auto &observer : m_observers) {
            observer->didReplace(&route, previous);
        }
        break;
    case RouterChange::Kind::pop:
        return false;
    }
    report(kind);
    return true;
}

void AppRouter::report(RouterChange::Kind kind)
{
    m_changes.add(RouterChange{kind, m_pages});
}
