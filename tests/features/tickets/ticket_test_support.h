// Reads of watch streams for the ticket tests: the first value a stream
// emits, and the first value that passes a check.
#pragma once

#include "core/utils/stream.h"

#include <QTest>

#include <functional>
#include <optional>

namespace ticket_testing {

// The first value that passes `accept` within the time-out, or none.
template <typename T>
std::optional<T> valueWhere(Stream<T> stream, const std::function<bool(const T &)> &accept, int timeoutMs = 10000)
{
    std::optional<T> found;
    Subscription subscription = stream.listen([&](const T &next) {
        if (!found && accept(next)) {
            found = next;
        }
    });
    (void)QTest::qWaitFor([&] { return found.has_value(); }, timeoutMs);
    subscription.cancel();
    return found;
}

template <typename T> std::optional<T> firstValue(Stream<T> stream)
{
    return valueWhere<T>(std::move(stream), [](const T &) { return true; });
}

} // namespace ticket_testing
