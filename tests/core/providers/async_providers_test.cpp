// Future and stream providers: their AsyncValue states, results of stale
// builds, and the stream subscription's lifetime.
#include "core/providers/providers.h"

#include <gtest/gtest.h>

#include <QString>
#include <coroutine>
#include <stdexcept>
#include <vector>

namespace {

// A result the test hands over by hand, so a coroutine body can be held at a
// suspension point without an event loop.
template <typename T> class Gate {
public:
    auto wait()
    {
        // Holds the gate by reference, so the gate must outlive a coroutine suspended on it.
        struct Awaiter {
            Gate &gate;
            // A gate that was opened or failed beforehand lets the coroutine run on without
            // suspending. The test is for presence, so a Gate<int> opened with 0 is ready too.
            bool await_ready() const { return gate.m_value || gate.m_error; }
            // There is room for one handle, so a gate holds one suspended coroutine at a time.
            void await_suspend(std::coroutine_handle<> h) { gate.m_waiter = h; }
            T await_resume()
            {
                // Once this check is passed m_value is set: the coroutine gets here through a
                // ready gate or through open() or fail().
                if (gate.m_error) {
                    std::rethrow_exception(gate.m_error);
                }
                return *gate.m_value;
            }
        };
        return Awaiter{*this};
    }
    void open(T value)
    {
        // Stored before resume(), because the coroutine runs inside that call and reads m_value at
        // once.
        m_value = std::move(value);
        resume();
    }
    void fail(std::exception_ptr error)
    {
        m_error = error;
        resume();
    }

private:
    void resume()
    {
        // The exchange empties m_waiter before the coroutine runs, so a handle is resumed once and
        // a new wait() can store its own. With nobody waiting, the result stays for a later
        // wait().
        if (auto h = std::exchange(m_waiter, {})) {
            h.resume();
        }
    }
    std::optional<T> m_value;
    std::exception_ptr m_error;
    std::coroutine_handle<> m_waiter;
};

TEST(FutureProviderTest, LoadsThenHoldsDataOrError)
{
    // One gate per build: started++ gives the first build gates[0] and the refresh gates[1].
    std::vector<Gate<int>> gates(2);
    int started = 0;
    const FutureProvider<int> answer(
        [&](Ref) -> QCoro::Task<int> { co_return co_await gates[started++].wait(); });
    ProviderContainer container;

    std::vector<AsyncValue<int>::Status> seen;
    auto sub = container.listen(answer, [&](const AsyncValue<int> &v) { seen.push_back(v.status()); });
    EXPECT_TRUE(container.read(answer).isLoading());

    // The coroutine runs to its end inside open(), so the next read sees 42 without an event loop.
    gates[0].open(42);
    EXPECT_EQ(container.read(answer).value(), 42);

    container.invalidate(answer); // refresh: loading again, last value kept
    const auto refreshing = container.read(answer);
    EXPECT_TRUE(refreshing.isLoading());
    EXPECT_EQ(refreshing.valueOrNull(), std::optional<int>(42));

    gates[1].fail(std::make_exception_ptr(std::runtime_error("offline")));
    const auto failed = container.read(answer);
    EXPECT_TRUE(failed.hasError());
    EXPECT_EQ(failed.valueOrNull(), std::optional<int>(42));

    using S = AsyncValue<int>::Status;
    // The loading state that was there when the listener was added is not reported, so the list
    // begins with the data from gates[0].
    EXPECT_EQ(seen, (std::vector<S>{S::data, S::loading, S::error}));
}

TEST(FutureProviderTest, ResultOfASupersededBuildIsDropped)
{
    std::vector<Gate<QString>> gates(2);
    const StateProvider<int> query([](Ref) { return 0; });
    const FutureProvider<QString> result([&](Ref ref) -> QCoro::Task<QString> {
        // Watched before the suspension, so a change of query can supersede a build that still
        // waits. The value picks the gate: 0 for the first build, 1 for the second.
        const int q = ref.watch(query);
        co_return co_await gates[q].wait();
    });
    ProviderContainer container;
    auto sub = container.listen(result, [](const AsyncValue<QString> &) {});

    container.notifier(query).setState(1); // a new build starts before the first ends
    gates[1].open(QStringLiteral("nuova"));
    // The older build ends last; if its result were taken, "vecchia" would replace "nuova".
    gates[0].open(QStringLiteral("vecchia"));
    EXPECT_EQ(container.read(result).value(), QStringLiteral("nuova"));
}

TEST(FutureProviderTest, ResultArrivingAfterDisposalIsIgnored)
{
    Gate<int> gate;
    const FutureProvider<int> slow([&](Ref) -> QCoro::Task<int> { co_return co_await gate.wait(); },
                                   {.autoDispose = true});
    ProviderContainer container;
    auto sub = container.listen(slow, [](const AsyncValue<int> &) {});
    // Ends the sole listener while the body is still suspended at the gate.
    sub.cancel();
    EXPECT_FALSE(container.exists(slow));
    gate.open(1); // must not touch the disposed element
    SUCCEED();
}

TEST(StreamProviderTest, ReEmitsWhenTheControllerAddsAValue)
{
    StreamController<int> controller;
    int starts = 0;
    controller.setOnFirstListener([&] { ++starts; });
    const StreamProvider<int> latest([&](Ref) { return controller.stream(); }, {.autoDispose = true});
    ProviderContainer container;

    std::vector<int> data;
    auto sub = container.listen(latest, [&](const AsyncValue<int> &v) {
        if (v.hasData()) {
            data.push_back(v.value());
        }
    });
    EXPECT_TRUE(container.read(latest).isLoading());
    // listen() and read() share one subscription to the stream, so the callback ran once.
    EXPECT_EQ(starts, 1);

    controller.add(1);
    controller.add(2);
    EXPECT_EQ(data, (std::vector<int>{1, 2}));

    controller.addError(std::make_exception_ptr(std::runtime_error("query failed")));
    const auto failed = container.read(latest);
    EXPECT_TRUE(failed.hasError());
    EXPECT_EQ(failed.valueOrNull(), std::optional<int>(2));

    // The last listener going disposes the provider, which stops listening to
    // the stream, so the producer can stop its work.
    sub.cancel();
    EXPECT_FALSE(controller.hasListeners());
}

TEST(StreamProviderTest, WatchersRebuildOnEveryEvent)
{
    StreamController<QString> names;
    const StreamProvider<QString> nameProvider([&](Ref) { return names.stream(); });
    const Provider<QString> greeting([&](Ref ref) {
        const auto name = ref.watch(nameProvider);
        // Before the first event there is no name and the greeting is "...". The listener starts
        // from that value without being told it, so seen begins with Anna.
        return name.hasValue() ? QStringLiteral("Ciao ") + name.value() : QStringLiteral("...");
    });
    ProviderContainer container;
    std::vector<QString> seen;
    auto sub = container.listen(greeting, [&](const QString &g) { seen.push_back(g); });
    names.add(QStringLiteral("Anna"));
    names.add(QStringLiteral("Luca"));
    EXPECT_EQ(seen, (std::vector<QString>{"Ciao Anna", "Ciao Luca"}));

    // Neither provider is auto-disposing, so the stream keeps its listener until the container is
    // disposed.
    container.dispose();
    EXPECT_FALSE(names.hasListeners());
}

} // namespace
