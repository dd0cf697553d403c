// FutureProvider<T>: a value produced once per build by a coroutine. Its value
// is an AsyncValue<T>: loading until the task ends, then data or error. A
// rebuild goes back to loading but keeps the last value available; a result
// of a task that an older build started is dropped.
//
//   inline const FutureProvider<QStringList> namesProvider([](Ref ref) -> QCoro::Task<QStringList> {
//       auto repository = ref.watch(repositoryProvider);
//       co_return co_await repository->names();
//   });
//
// A body may be a capturing lambda coroutine: the provider keeps the lambda,
// so its captures outlive every suspension. Inside a body, do not put a
// capturing lambda into a co_await expression (e.g. co_await
// QtConcurrent::run(pool, [x] {...})): GCC 12 destroys such temporaries
// twice; name the future first and await the variable.
#pragma once

#include "core/providers/async_value.h"
#include "core/providers/provider_container.h"

#include <QCoro/QCoroTask>

template <typename T> class FutureProvider : public ProviderBase {
public:
    using Value = AsyncValue<T>;
    using BuildResult = QCoro::Task<T>;
    using Build = std::function<QCoro::Task<T>(Ref)>;

    class Element final : public providers_detail::ElementBase {
    public:
        Element(ProviderContainer &container, const FutureProvider &provider)
            : ElementBase(container, provider), m_body(provider.m_build)
        {
        }
        const AsyncValue<T> &value() const { return m_value; }
        bool hasError() const { return false; }

    protected:
        bool build(Ref ref) override
        {
            const AsyncValue<T> before = m_value;
            m_value = AsyncValue<T>::loading().withPrevious(before);
            try {
                // Dropping the returned task detaches it; it checks that this
                // build is still current before storing its result.
                track(m_body(std::move(ref)), aliveToken(), generation());
            } catch (...) {
                m_value = AsyncValue<T>::error(std::current_exception()).withPrevious(before);
            }
            return !providers_detail::sameValue(before, m_value);
        }

    private:
        QCoro::Task<> track(QCoro::Task<T> task, std::weak_ptr<void> alive, std::uint64_t builtAt)
        {
            AsyncValue<T> result;
            try {
                result = AsyncValue<T>::data(co_await std::move(task));
            } catch (...) {
                result = AsyncValue<T>::error(std::current_exception());
            }
            if (alive.expired() || generation() != builtAt) {
                co_return;
            }
            m_value = result.withPrevious(m_value);
            if (!isBuilding()) {
                valueChanged();
            }
        }

        const Build &m_body;
        AsyncValue<T> m_value;
    };

    explicit FutureProvider(Build build, ProviderOptions options = {})
        : ProviderBase(options), m_build(std::move(build))
    {
    }

protected:
    std::unique_ptr<providers_detail::ElementBase> createElement(ProviderContainer &container) const override
    {
        return std::make_unique<Element>(container, *this);
    }

private:
    Build m_build;
};
