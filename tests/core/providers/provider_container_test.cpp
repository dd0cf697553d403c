// Provider container: rebuilds on watched changes, families, auto-disposal,
// listeners, invalidation, disposal order and its one thread.
#include "core/providers/providers.h"

#include <gtest/gtest.h>

#include <QString>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Counts how often a provider's body and its onDispose callback ran. The lambdas hold it by
// reference, so each test declares it before the container, and it outlives the callbacks the
// container holds.
struct Calls {
    int builds = 0;
    int disposals = 0;
};

TEST(ProviderContainerTest, RebuildsWhenAWatchedProviderChanges)
{
    Calls calls;
    const StateProvider<int> counter([](Ref) { return 1; });
    const Provider<int> doubled([&](Ref ref) {
        ++calls.builds;
        ref.onDispose([&] { ++calls.disposals; });
        return ref.watch(counter) * 2;
    });
    ProviderContainer container;

    std::vector<std::pair<int, int>> seen;
    // This listener form takes the previous value as well. It is optional, and -1 marks a missing
    // one, which would stand out because the values here are positive.
    auto sub = container.listen(doubled, [&](const std::optional<int> &previous, const int &next) {
        seen.emplace_back(previous.value_or(-1), next);
    });
    EXPECT_EQ(container.read(doubled), 2);

    container.notifier(counter).setState(5);
    // The listener heard one change, from 1 * 2 = 2 to 5 * 2 = 10; the value present at listen()
    // was not reported.
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{2, 10}}));
    EXPECT_EQ(container.read(doubled), 10);
    EXPECT_EQ(calls.builds, 2);
    EXPECT_EQ(calls.disposals, 1); // the first build was disposed before the second

    // Setting the same state again changes nothing.
    container.notifier(counter).setState(5);
    EXPECT_EQ(calls.builds, 2);
    EXPECT_EQ(seen.size(), 1u);
}

TEST(ProviderContainerTest, UnlistenedProviderRebuildsLazilyOnItsNextRead)
{
    Calls calls;
    const StateProvider<int> counter([](Ref) { return 1; });
    const Provider<int> plusOne([&](Ref ref) {
        ++calls.builds;
        return ref.watch(counter) + 1;
    });
    ProviderContainer container;
    EXPECT_EQ(container.read(plusOne), 2);
    // Without a listener, a change merely leaves plusOne out of date. Two changes in a row
    // therefore cost one build, at the next read, which sees the latest state: 3 + 1 = 4.
    container.notifier(counter).setState(2);
    container.notifier(counter).setState(3);
    EXPECT_EQ(calls.builds, 1);
    EXPECT_EQ(container.read(plusOne), 4);
    EXPECT_EQ(calls.builds, 2);
}

TEST(ProviderContainerTest, DiamondRebuildsOnceAndNeverSeesAMixOfOldAndNew)
{
    const StateProvider<int> source([](Ref) { return 1; });
    const Provider<int> left([&](Ref ref) { return ref.watch(source) + 1; });
    const Provider<int> right([&](Ref ref) { return ref.watch(source) * 10; });
    std::vector<std::pair<int, int>> builds;
    // Both branches depend on source, so a single change reaches sum along two paths. Recording
    // the pair shows how often sum was built and which values it saw together.
    const Provider<int> sum([&](Ref ref) {
        const int l = ref.watch(left);
        const int r = ref.watch(right);
        builds.emplace_back(l, r);
        return l + r;
    });
    ProviderContainer container;
    auto sub = container.listen(sum, [](const int &) {});
    container.notifier(source).setState(2);
    // With source at 1 the pair is {2, 10}, with 2 it is {3, 20}. A rebuild after just one branch
    // had updated would add a mixed pair such as {3, 10}.
    EXPECT_EQ(builds, (std::vector<std::pair<int, int>>{{2, 10}, {3, 20}}));
    EXPECT_EQ(container.read(sum), 23);
}

TEST(ProviderContainerTest, DependentsStayWhenAWatchedValueComesOutEqual)
{
    const StateProvider<int> counter([](Ref) { return 0; });
    // Acts as a filter between counter and label: it is recomputed when counter changes, but label
    // depends on its bool alone.
    const Provider<bool> isEven([&](Ref ref) { return ref.watch(counter) % 2 == 0; });
    int labelBuilds = 0;
    const Provider<QString> label([&](Ref ref) {
        ++labelBuilds;
        return ref.watch(isEven) ? QStringLiteral("pari") : QStringLiteral("dispari");
    });
    ProviderContainer container;
    int notifications = 0;
    auto sub = container.listen(label, [&](const QString &) { ++notifications; });

    // Going from 0 to 2 leaves isEven true, so label is not rebuilt. The step to 3 turns it false,
    // which gives the second build and the one notification.
    container.notifier(counter).setState(2); // still even
    EXPECT_EQ(labelBuilds, 1);
    container.notifier(counter).setState(3);
    EXPECT_EQ(labelBuilds, 2);
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(container.read(label), QStringLiteral("dispari"));
}

struct Range {
    int start = 0;
    int end = 0;
    // Compares start, then end, and also brings a memberwise ==, so a Range can serve as a family
    // argument compared by value.
    auto operator<=>(const Range &) const = default;
};

TEST(ProviderContainerTest, FamilyKeepsOneInstancePerArgument)
{
    std::map<int, int> buildsPerId;
    const ProviderFamily<QString, int> nameById([&](Ref, const int &id) {
        ++buildsPerId[id];
        return QStringLiteral("n%1").arg(id);
    });
    const ProviderFamily<int, Range> lengthOf([](Ref, const Range &r) { return r.end - r.start; });
    ProviderContainer container;

    // The family hands out a reference to the member it keeps for the argument, so equal arguments
    // give the same address and therefore the same cached value.
    EXPECT_EQ(&nameById(1), &nameById(1));
    EXPECT_NE(&nameById(1), &nameById(2));
    EXPECT_EQ(container.read(nameById(1)), QStringLiteral("n1"));
    EXPECT_EQ(container.read(nameById(1)), QStringLiteral("n1"));
    EXPECT_EQ(container.read(nameById(2)), QStringLiteral("n2"));
    // Id 1 was read twice but built once, since the second read found the cached value.
    EXPECT_EQ(buildsPerId, (std::map<int, int>{{1, 1}, {2, 1}}));

    // Arguments are compared by value: two equal records share one member.
    EXPECT_EQ(&lengthOf(Range{3, 10}), &lengthOf(Range{3, 10}));
    EXPECT_EQ(container.read(lengthOf(Range{3, 10})), 7);
}

TEST(ProviderContainerTest, AutoDisposedProviderGoesWithItsLastListener)
{
    Calls dep, top;
    const Provider<int> dependency(
        [&](Ref ref) {
            ++dep.builds;
            ref.onDispose([&] { ++dep.disposals; });
            return 1;
        },
        {.name = "dependency", .autoDispose = true});
    const Provider<int> watcher(
        [&](Ref ref) {
            ++top.builds;
            ref.onDispose([&] { ++top.disposals; });
            // This watch is what keeps dependency alive: nothing else listens to it, so it goes
            // when watcher goes.
            return ref.watch(dependency) + 1;
        },
        {.name = "watcher", .autoDispose = true});
    ProviderContainer container;

    auto first = container.listen(watcher, [](const int &) {});
    auto second = container.listen(watcher, [](const int &) {});
    // One of two listeners ends, which must not dispose the provider while the other remains.
    first.cancel();
    EXPECT_TRUE(container.exists(watcher));
    EXPECT_EQ(top.disposals, 0);

    second.cancel();
    EXPECT_FALSE(container.exists(watcher));
    EXPECT_FALSE(container.exists(dependency)); // its only dependent went
    EXPECT_EQ(top.disposals, 1);
    EXPECT_EQ(dep.disposals, 1);

    // Used again, it is built afresh.
    auto again = container.listen(watcher, [](const int &) {});
    EXPECT_EQ(top.builds, 2);
    EXPECT_EQ(dep.builds, 2);
}

TEST(ProviderContainerTest, AutoDisposedProviderReadWithoutListenersIsDisposedAtOnce)
{
    Calls calls;
    const Provider<int> once(
        [&](Ref ref) {
            ++calls.builds;
            ref.onDispose([&] { ++calls.disposals; });
            return 7;
        },
        {.autoDispose = true});
    const Provider<int> kept([&](Ref) { return 8; });
    ProviderContainer container;
    // The caller gets its value although the provider is gone by the time read() has returned; a
    // second read would have to build it again.
    EXPECT_EQ(container.read(once), 7);
    EXPECT_FALSE(container.exists(once));
    EXPECT_EQ(calls.disposals, 1);

    auto sub = container.listen(kept, [](const int &) {});
    sub.cancel();
    EXPECT_TRUE(container.exists(kept)); // not auto-disposing: stays until the container goes
}

TEST(ProviderContainerTest, RefListenFollowsChangesUntilTheListenerRebuilds)
{
    const StateProvider<int> counter([](Ref) { return 0; });
    const StateProvider<int> generation([](Ref) { return 0; });
    std::vector<QString> log;
    const Provider<int> logger([&](Ref ref) {
        // Watching generation makes a change of it rebuild logger, while the ref.listen() on
        // counter reacts to changes without a rebuild.
        const int g = ref.watch(generation);
        ref.listen(counter,
                   [&log, g](const int &next) { log.push_back(QStringLiteral("g%1:%2").arg(g).arg(next)); });
        return g;
    });
    ProviderContainer container;
    auto sub = container.listen(logger, [](const int &) {});
    container.notifier(counter).setState(1);
    container.notifier(generation).setState(1); // rebuild drops the first listener
    container.notifier(counter).setState(2);
    // Captured by value, g tells which build's listener wrote an entry. Had the first listener
    // survived the rebuild, setting counter to 2 would also have logged "g0:2".
    EXPECT_EQ(log, (std::vector<QString>{"g0:1", "g1:2"}));
}

// Stands at namespace scope so that the member function attach() can name it; a provider local to
// the test would be out of its reach.
const StateProvider<int> attachedSource([](Ref) { return 1; });

// A notifier that follows another provider through attach(): ten times its
// value, counting how often it was attached and updated.
class Follower : public StateNotifier<int> {
public:
    using StateNotifier::StateNotifier;
    // Static because invalidation replaces the notifier object, and the counts must run on across
    // both instances.
    inline static int attached = 0;
    inline static int updates = 0;

    void attach(Ref ref)
    {
        ++attached;
        // Replaces the 0 from the provider's body before anyone sees it. With read() instead of
        // watch(), a change of attachedSource does not rebuild the notifier; the listener below
        // carries it over.
        setState(ref.read(attachedSource) * 10);
        // The lambda holds this, which is sound because the listener ends with the build it
        // belongs to, as does the notifier.
        ref.listen(attachedSource, [this](const int &next) {
            ++updates;
            setState(next * 10);
        });
    }
};

TEST(ProviderContainerTest, NotifierAttachedToItsBuildFollowsOtherProviders)
{
    const StateProvider<int, Follower> follower([](Ref) { return 0; });
    ProviderContainer container;
    std::vector<int> seen;
    auto sub = container.listen(follower, [&seen](const int &next) { seen.push_back(next); });
    EXPECT_EQ(container.read(follower), 10); // the state set in attach() is the built one
    container.notifier(attachedSource).setState(2);
    EXPECT_EQ(container.read(follower), 20);

    container.invalidate(follower); // a new notifier, attached anew; the old one's listener ends
    container.notifier(attachedSource).setState(3);
    EXPECT_EQ(container.read(follower), 30);
    EXPECT_EQ(Follower::attached, 2);
    // One update came from each notifier: 2 reached the first, 3 the second. A surviving listener
    // of the first would have made it three.
    EXPECT_EQ(Follower::updates, 2);
    // The notifier attached after the invalidation starts at 2 * 10 = 20 again, equal to the value
    // before, so no second 20 is reported.
    EXPECT_EQ(seen, (std::vector<int>{20, 30}));
}

TEST(ProviderContainerTest, InvalidateRunsOnDisposeAndRebuildsListenedProviders)
{
    Calls calls;
    int value = 1;
    const Provider<int> current([&](Ref ref) {
        ++calls.builds;
        ref.onDispose([&] { ++calls.disposals; });
        return value;
    });
    ProviderContainer container;
    std::vector<int> seen;
    auto sub = container.listen(current, [&](const int &next) { seen.push_back(next); });
    // A plain variable is nothing the container can watch, so this change goes unnoticed until
    // invalidate() forces a new build. The listener makes that build happen without a further
    // read.
    value = 2;
    container.invalidate(current);
    EXPECT_EQ(calls.disposals, 1);
    EXPECT_EQ(calls.builds, 2);
    EXPECT_EQ(seen, std::vector<int>{2});
}

TEST(ProviderContainerTest, BuildErrorIsRethrownAndClearsWhenADependencyChanges)
{
    const StateProvider<int> divisor([](Ref) { return 0; });
    const Provider<int> quotient([&](Ref ref) {
        // The watch comes before the throw, so the failed build still depends on divisor.
        // Otherwise setting it to 4 could not clear the error and the next read would not give 12
        // / 4 = 3.
        const int d = ref.watch(divisor);
        if (d == 0) {
            throw std::runtime_error("division by zero");
        }
        return 12 / d;
    });
    ProviderContainer container;
    EXPECT_THROW(container.read(quotient), std::runtime_error);
    container.notifier(divisor).setState(4);
    EXPECT_EQ(container.read(quotient), 3);
}

TEST(ProviderContainerTest, CircularDependencyIsAnErrorNotAHang)
{
    // Static, so the lambda can name the provider it is part of without capturing it. Its body
    // asks for its own value while that value is still being built.
    static const Provider<int> selfLoop([](Ref ref) { return ref.watch(selfLoop) + 1; });
    ProviderContainer container;
    EXPECT_THROW(container.read(selfLoop), std::logic_error);
}

TEST(ProviderContainerTest, DisposeRunsOnDisposeCallbacksNewestFirst)
{
    std::vector<QString> order;
    const Provider<int> base([&](Ref ref) {
        ref.onDispose([&] { order.push_back("base"); });
        return 1;
    });
    const Provider<int> middle([&](Ref ref) {
        ref.onDispose([&] { order.push_back("middle"); });
        return ref.watch(base) + 1;
    });
    const Provider<int> top([&](Ref ref) {
        ref.onDispose([&] { order.push_back("top.first"); });
        ref.onDispose([&] { order.push_back("top.second"); });
        return ref.watch(middle) + 1;
    });
    const Provider<int> unrelated([&](Ref ref) {
        ref.onDispose([&] { order.push_back("unrelated"); });
        return 0;
    });
    ProviderContainer container;
    // Read first, so it is the oldest build and must be disposed last.
    container.read(unrelated);
    container.read(top); // builds top, which builds middle, which builds base
    container.dispose();
    // Providers go in the reverse of the order in which their builds finished, so a dependent is
    // disposed before what it watches. Within one provider the callbacks run as registered:
    // top.first, then top.second.
    EXPECT_EQ(order, (std::vector<QString>{"top.first", "top.second", "middle", "base", "unrelated"}));
    EXPECT_TRUE(container.isDisposed());
    EXPECT_THROW(container.read(base), std::logic_error);
}

TEST(ProviderContainerDeathTest, UseFromAnotherThreadAborts)
{
    // This style runs the death test in a freshly started process instead of a plain fork, which
    // suits a statement that starts threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const StateProvider<int> counter([](Ref) { return 1; });
    // Each entry pairs a label for the trace with one way to use the container or its
    // subscription, so all four run through the same check.
    const struct {
        const char *use;
        std::function<void(ProviderContainer &, Subscription &)> call;
    } uses[] = {
        {"read", [&](ProviderContainer &c, Subscription &) { c.read(counter); }},
        {"notifier", [&](ProviderContainer &c, Subscription &) { c.notifier(counter).setState(2); }},
        {"ending a subscription", [](ProviderContainer &, Subscription &s) { s.cancel(); }},
        {"dispose", [](ProviderContainer &c, Subscription &) { c.dispose(); }},
    };
    for (const auto &use : uses) {
        SCOPED_TRACE(use.use);
        // The container is created inside the statement, so it belongs to the child process's
        // thread and the use comes from a second one. If nothing aborts, join() returns, the
        // statement ends normally and the expectation fails.
        EXPECT_DEATH(
            {
                ProviderContainer container;
                Subscription subscription = container.listen(counter, [](int) {});
                std::thread([&] { use.call(container, subscription); }).join();
            },
            "used from a thread other than the one that created it");
    }
}

} // namespace
