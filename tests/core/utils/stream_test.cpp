// Event streams: delivery, first/last listener callbacks, cancelling from a
// callback, and errors.
#include "core/utils/stream.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

// Checks how StreamController hands values and errors to its listeners and reports when listening
// starts and ends. Each listen() returns a Subscription, and the listener stays connected until
// that object is cancelled or destroyed. Everything is delivered during add() or addError(), so
// the results can be read straight after.
TEST(StreamTest, DeliversToListenersAndReportsFirstAndLast)
{
    StreamController<int> controller;
    int firsts = 0, lasts = 0;
    controller.setOnFirstListener([&] { ++firsts; });
    controller.setOnLastListenerGone([&] { ++lasts; });

    std::vector<int> a, b;
    auto subA = controller.stream().listen([&](const int &v) { a.push_back(v); });
    {
        // Ends with this block, so it misses the value 2. One listener remains, so the
        // last-listener callback must not run yet.
        auto subB = controller.stream().listen([&](const int &v) { b.push_back(v); });
        controller.add(1);
    }
    controller.add(2);
    subA.cancel();
    // Reaches nobody and is not kept for later listeners.
    controller.add(3);

    EXPECT_EQ(a, (std::vector<int>{1, 2}));
    EXPECT_EQ(b, (std::vector<int>{1}));
    // The number of listeners goes 0, 1, 2, 1, 0, so each callback runs once.
    EXPECT_EQ(firsts, 1);
    EXPECT_EQ(lasts, 1);
}

TEST(StreamTest, ListenerMayCancelItselfWhileBeingCalled)
{
    StreamController<int> controller;
    Subscription sub;
    int calls = 0;
    // The callback reaches its own subscription through sub, which is declared beforehand and
    // assigned before the first add(). Cancelling then removes the listener while the controller
    // is still delivering to it.
    sub = controller.stream().listen([&](const int &) {
        ++calls;
        sub.cancel();
    });
    controller.add(1);
    controller.add(2);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(controller.hasListeners());
}

TEST(StreamTest, ErrorsReachOnlyErrorHandlers)
{
    StreamController<int> controller;
    bool gotError = false;
    auto sub = controller.stream().listen([](const int &) {}, [&](std::exception_ptr e) { gotError = e != nullptr; });
    controller.addError(std::make_exception_ptr(std::runtime_error("x")));
    EXPECT_TRUE(gotError);
}
