// Waiting for a future or stream provider's current value: at once when it
// holds data or an error, else at its first value that is no longer loading.
// The scheduling and event dialogs read the client and technician lists so,
// once, when they open. The wait also ends when `view` goes; the caller then
// finds the view gone and stops.
#pragma once

#include "core/cloud/async_completion.h"
#include "core/providers/provider_container.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <memory>

namespace settled_value_detail {
// Resumes the waiters from the event loop, never inside a listener or a
// destructor.
inline void finishLater(const std::shared_ptr<AsyncCompletion> &completion)
{
    QTimer::singleShot(0, [completion] { completion->finish(); });
}
} // namespace settled_value_detail

// `provider` is a top-level provider or a family member (both outlive the
// wait); `container` must outlive `view`.
template <typename P>
QCoro::Task<typename P::Value> settledValue(ProviderContainer &container, const P &provider, QPointer<QObject> view)
{
    using Value = typename P::Value;
    Value value = container.read(provider);
    if (!value.isLoading() || !view) {
        co_return value;
    }
    const auto settled = std::make_shared<AsyncCompletion>();
    const Subscription listening = container.listen(provider, [settled](const Value &next) {
        if (!next.isLoading()) {
            settled_value_detail::finishLater(settled);
        }
    });
    const QMetaObject::Connection gone =
        QObject::connect(view.data(), &QObject::destroyed, [settled] { settled_value_detail::finishLater(settled); });
    co_await settled->wait();
    QObject::disconnect(gone);
    if (!view) {
        co_return Value();
    }
    co_return container.read(provider);
}
