// The router's page stack: navigations through the redirect, at most five
// redirects in a row, the order of navigations, what observers and the
// diagnostic log hear, the way back of the page on top, the keys that ask
// for it, and the provider that builds a new router for every session.
#include "core/router/app_router.h"

#include "core/cloud/async_completion.h"
#include "core/diagnostics/debug_log.h"
#include "core/diagnostics/debug_log_navigator_observer.h"
#include "core/router/app_router_provider.h"
#include "core/router/router_controller.h"
#include "core/session/session_providers.h"

#include "support/await_task.h"

#include <QKeySequence>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// Builds routers on scripted redirects, runs navigations through them and compares the resulting
// stack, change events and log lines with what is expected. Navigations are coroutine tasks: a
// test awaits each one in turn, or holds several to see how they overlap. A redirect that answers
// nullopt lets the location stand, one that names a location leads there, and one that waits on a
// shared completion holds its navigation open until the test releases it. The last test takes its
// routers from the provider, where the session decides which page they open on.
QStringList pathsOf(const QList<RoutePage> &pages)
{
    QStringList paths;
    for (const RoutePage &page : pages) {
        paths << page.path;
    }
    return paths;
}

// The "pagina" lines of a log, without their time stamps.
QStringList pageLines(const DebugLog &log)
{
    QStringList lines;
    for (const QString &line : log.lines()) {
        // The mark "[pagina] " is nine characters long, so at + 9 lands on the text behind it: a
        // line ending in "[pagina] apre /office" yields "apre /office". A line without the mark
        // gives -1 and is left out.
        const qsizetype at = line.indexOf(QStringLiteral("[pagina] "));
        if (at >= 0) {
            lines << line.mid(at + 9);
        }
    }
    return lines;
}

// Filled with push_back because an initializer list would have to copy the unique_ptr. Callers
// declare the log before the router, so it is destroyed after the router whose observer writes to
// it.
std::vector<std::unique_ptr<NavigatorObserver>> loggingTo(DebugLog &log)
{
    std::vector<std::unique_ptr<NavigatorObserver>> observers;
    observers.push_back(std::make_unique<DebugLogNavigatorObserver>(log));
    return observers;
}

// Answers nullopt for every location, so a navigation made with it ends exactly where it was asked
// to go and the tests see the stack rules alone.
AppRouter::Redirect staying()
{
    return [](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
}

TEST(AppRouterTest, PushPopReplaceAndGoChangeTheStackAndAreLogged)
{
    DebugLog log;
    const auto router = AppRouter::create(staying(), loggingTo(log));
    QList<RouterChange::Kind> kinds;
    // Listening begins before start(), so the opening of "/" is heard as well: it is the first
    // reset in the list of kinds below.
    const Subscription changes = router->changes().listen([&](const RouterChange &c) { kinds << c.kind; });
    router->start();
    EXPECT_TRUE(awaitTask(router->push(QStringLiteral("/signup"))));
    EXPECT_TRUE(awaitTask(router->push(QStringLiteral("/technician/7"))));
    EXPECT_TRUE(awaitTask(router->replace(QStringLiteral("/technician/8?from=list"))));
    EXPECT_EQ(pathsOf(router->pages()), QStringList({"/", "/signup", "/technician/8"}));
    // The query is kept in the location but not in the path, and the id is read from the path:
    // "/technician/8?from=list" has the path "/technician/8" and the id 8.
    EXPECT_EQ(router->currentPage()->location, QStringLiteral("/technician/8?from=list"));
    EXPECT_EQ(router->currentPage()->id, 8);
    EXPECT_TRUE(router->pop());
    EXPECT_TRUE(awaitTask(router->go(QStringLiteral("/office"))));
    // A go to the page that already stands alone on the stack changes nothing and gives false, and
    // so does popping the last page. Neither adds a kind or a log line to the lists below.
    EXPECT_FALSE(awaitTask(router->go(QStringLiteral("/office"))));
    EXPECT_TRUE(router->pop() == false);
    EXPECT_EQ(pathsOf(router->pages()), QStringList({"/office"}));

    using K = RouterChange::Kind;
    // Six changes: the start, two pushes, the replace, the pop, and the first go, which reports a
    // reset just as the start does.
    EXPECT_EQ(kinds, QList<K>({K::reset, K::push, K::push, K::replace, K::pop, K::reset}));
    // Removals (the pages under the new stack of go) are not logged.
    EXPECT_EQ(pageLines(log), QStringList({"apre /", "apre /signup", "apre /technician/7",
                                           "sostituisce /technician/7 con /technician/8",
                                           "chiude /technician/8", "apre /office"}));
}

// Back pops the page on top; a page above a home alone on the stack (as
// after a go) goes to its home; a home, the login and the sign-up have none.
TEST(AppRouterTest, BackPopsOrGoesToTheHomeAboveWhichThePageStands)
{
    struct Case {
        const char *name;
        QStringList stack; // the first by go, the others pushed
        bool canGoBack;
        QStringList after;
    };
    const QList<Case> cases = {
        {"pushed intervention", {"/technician", "/technician/7"}, true, {"/technician"}},
        {"pushed page over a pushed page", {"/technician", "/technician/7", "/technician/larvicide/3"}, true,
         {"/technician", "/technician/7"}},
        {"intervention alone", {"/technician/7"}, true, {"/technician"}},
        {"adulticide alone", {"/technician/adulticide/2"}, true, {"/technician"}},
        {"larvicide alone", {"/technician/larvicide/3"}, true, {"/technician"}},
        {"technician home", {"/technician"}, false, {"/technician"}},
        {"office home", {"/office"}, false, {"/office"}},
        {"client portal", {"/client/4"}, false, {"/client/4"}},
        {"operator home", {"/superadmin"}, false, {"/superadmin"}},
        {"login", {"/"}, false, {"/"}},
        {"sign-up", {"/signup"}, false, {"/signup"}},
    };
    // Each case gets a router that is not started. After start() the stack would already hold "/",
    // and the login case's go to "/" would repeat the page shown, which gives false as in the test
    // above.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto router = AppRouter::create(staying(), {});
        ASSERT_TRUE(awaitTask(router->go(c.stack.first())));
        for (qsizetype i = 1; i < c.stack.size(); ++i) {
            ASSERT_TRUE(awaitTask(router->push(c.stack[i])));
        }
        // canGoBack() is read before back() changes the stack, and both must agree. Where there is
        // no way back, the stack has to stay as it was.
        EXPECT_EQ(router->canGoBack(), c.canGoBack);
        EXPECT_EQ(awaitTask(router->back()), c.canGoBack);
        EXPECT_EQ(pathsOf(router->pages()), c.after);
    }
    // A disposed router has no way back.
    const auto disposed = AppRouter::create(staying(), {});
    // This page alone does have a way back (the case "intervention alone"), so the two false
    // answers below come from the dispose.
    ASSERT_TRUE(awaitTask(disposed->go(QStringLiteral("/technician/7"))));
    disposed->dispose();
    EXPECT_FALSE(disposed->canGoBack());
    EXPECT_FALSE(awaitTask(disposed->back()));
}

TEST(RouterControllerTest, EscapeAltLeftAndTheBackKeyAskForTheWayBack)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool back;
    };
    // Modifiers have to match exactly except for the keypad flag, which does not count: Alt+Left
    // is a back key with or without it, but Alt+Shift+Left and Shift+Escape are not.
    const QList<Case> cases = {
        {Qt::Key_Escape, Qt::NoModifier, true},
        {Qt::Key_Back, Qt::NoModifier, true},
        {Qt::Key_Left, Qt::AltModifier, true},
        {Qt::Key_Left, Qt::AltModifier | Qt::KeypadModifier, true},
        {Qt::Key_Left, Qt::NoModifier, false},
        {Qt::Key_Left, Qt::ControlModifier, false},
        {Qt::Key_Left, Qt::AltModifier | Qt::ShiftModifier, false},
        {Qt::Key_Escape, Qt::ShiftModifier, false},
        {Qt::Key_Right, Qt::AltModifier, false},
        {Qt::Key_Backspace, Qt::NoModifier, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(RouterController::isBackKey(c.key, int(c.modifiers)), c.back)
            << QKeySequence(c.key | int(c.modifiers)).toString().toStdString();
    }
}

TEST(AppRouterTest, AtMostFiveRedirectsInARow)
{
    // "/hop<n>" redirects to "/hop<n+1>" up to the chain's length, then to
    // "/office"; "/loop" and "/round" redirect to each other for ever.
    struct Case {
        int chain;
        bool reachesOffice;
    };
    // The chain is the number of redirects between "/hop1" and "/office". With 5, four lead from
    // "/hop1" to "/hop5" and the fifth to "/office", which is still allowed; with 6 a sixth would
    // be needed, so the navigation is given up.
    const Case cases[] = {{0, true}, {1, true}, {4, true}, {5, true}, {6, false}, {20, false}};
    for (const Case &c : cases) {
        const int chain = c.chain;
        const auto redirect = [chain](QString location) -> QCoro::Task<std::optional<QString>> {
            if (location == QStringLiteral("/loop")) {
                co_return QStringLiteral("/round");
            }
            if (location == QStringLiteral("/round")) {
                co_return QStringLiteral("/loop");
            }
            if (!location.startsWith(QStringLiteral("/hop"))) {
                co_return std::nullopt;
            }
            // Cuts off the four characters of "/hop", so "/hop3" gives 3.
            const int n = location.mid(4).toInt();
            co_return n < chain ? QStringLiteral("/hop%1").arg(n + 1) : QStringLiteral("/office");
        };
        DebugLog log;
        const auto router = AppRouter::create(redirect, loggingTo(log));
        router->start();
        // The chain's first hop is itself a redirect when the chain is not empty.
        const QString start = chain == 0 ? QStringLiteral("/office") : QStringLiteral("/hop1");
        EXPECT_EQ(awaitTask(router->go(start)), c.reachesOffice) << "chain " << chain;
        // A navigation that is given up leaves the page that start() opened, not the last hop it
        // reached.
        EXPECT_EQ(pathsOf(router->pages()), QStringList({c.reachesOffice ? "/office" : "/"}))
            << "chain " << chain;
        // These two locations never settle, so it is the limit on redirects that ends this push.
        // It fails without adding a page, whichever page the go above left.
        EXPECT_FALSE(awaitTask(router->push(QStringLiteral("/loop"))));
        EXPECT_EQ(router->pages().size(), 1);
    }
}

TEST(AppRouterTest, NavigationsTakeEffectInTheOrderTheyWereAsked)
{
    // The redirect of "/technician/5" waits (as a database read does).
    auto gate = std::make_shared<AsyncCompletion>();
    // The location is taken by value so that the coroutine keeps its own copy while it is
    // suspended. The shared pointer lets the test finish the very completion that the redirect
    // waits on.
    const auto redirect = [gate](QString location) -> QCoro::Task<std::optional<QString>> {
        if (location == QStringLiteral("/technician/5")) {
            co_await gate->wait();
        }
        co_return std::nullopt;
    };
    const auto router = AppRouter::create(redirect, {});
    router->start();
    // QCoro tasks run at once up to their first suspension, so both navigations are under way
    // before either is awaited. The go has nothing of its own to wait for, yet must stay behind
    // the push: applied first, it would leave "/office" with "/technician/5" on top instead of
    // "/office" alone.
    QCoro::Task<bool> slow = router->push(QStringLiteral("/technician/5"));
    QCoro::Task<bool> fast = router->go(QStringLiteral("/office"));
    EXPECT_EQ(pathsOf(router->pages()), QStringList({"/"}));
    gate->finish();
    EXPECT_TRUE(awaitTask(std::move(slow)));
    EXPECT_TRUE(awaitTask(std::move(fast)));
    EXPECT_EQ(pathsOf(router->pages()), QStringList({"/office"}));
}

TEST(AppRouterTest, ADisposedRouterChangesAndReportsNothing)
{
    auto gate = std::make_shared<AsyncCompletion>();
    const auto redirect = [gate](QString location) -> QCoro::Task<std::optional<QString>> {
        if (location == QStringLiteral("/technician/5")) {
            co_await gate->wait();
        }
        co_return std::nullopt;
    };
    const auto router = AppRouter::create(redirect, {});
    router->start();
    int changes = 0;
    // Listening begins after start() here, so its reset is not counted and any change seen would
    // come from the push or from the calls after the dispose.
    const Subscription subscription = router->changes().listen([&](const RouterChange &) { ++changes; });
    QCoro::Task<bool> waiting = router->push(QStringLiteral("/technician/5"));
    // The dispose falls while the push hangs in its redirect. Once the completion is finished the
    // push resumes, and must then give false and leave the stack alone.
    router->dispose();
    gate->finish();
    EXPECT_FALSE(awaitTask(std::move(waiting)));
    EXPECT_FALSE(awaitTask(router->go(QStringLiteral("/office"))));
    EXPECT_FALSE(router->pop());
    EXPECT_EQ(pathsOf(router->pages()), QStringList({"/"}));
    EXPECT_EQ(changes, 0);
}

TEST(AppRouterProviderTest, EverySessionChangeBuildsARouterThatStartsAtTheRoot)
{
    // Points the QStandardPaths locations at test directories, away from the user's own data,
    // before the container builds anything.
    QStandardPaths::setTestModeEnabled(true);
    ProviderContainer container;
    const auto signedOut = container.read(appRouterProvider);
    EXPECT_EQ(pathsOf(signedOut->pages()), QStringList({"/"}));

    AppSession office;
    office.role = AppRole::office;
    office.companyCode = QStringLiteral("ACME");
    container.notifier(sessionProvider).setState(office);
    const auto officeRouter = container.read(appRouterProvider);
    EXPECT_NE(officeRouter, signedOut);
    EXPECT_EQ(pathsOf(officeRouter->pages()), QStringList({"/office"}));
    // The replaced router is inert.
    EXPECT_FALSE(awaitTask(signedOut->go(QStringLiteral("/signup"))));
    // Within one session the router stays, and keeps the visitor in the role.
    EXPECT_TRUE(awaitTask(officeRouter->push(QStringLiteral("/superadmin"))));
    // The redirect turns "/superadmin" into "/office" for this role. A push, unlike a repeated go,
    // puts the page on top even when it equals the one below, hence two entries.
    EXPECT_EQ(pathsOf(officeRouter->pages()), QStringList({"/office", "/office"}));
    EXPECT_EQ(container.read(appRouterProvider), officeRouter);

    container.notifier(sessionProvider).logout();
    EXPECT_EQ(pathsOf(container.read(appRouterProvider)->pages()), QStringList({"/"}));
    // The diagnostic log heard the pages of each router.
    const QStringList lines = pageLines(DebugLog::instance());
    // Looks for one line rather than comparing the whole list, because this log is shared and also
    // holds the pages of the other routers.
    EXPECT_TRUE(lines.contains(QStringLiteral("apre /office"))) << lines.join('\n').toStdString();
    container.dispose();
}

} // namespace
