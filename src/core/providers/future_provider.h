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

#include "core/providers/async_element.h"

#include <QCoro/QCoroTask>

template <typename T>
class FutureProvider : public providers_detail::ProviderWithBody<FutureProvider<T>, QCoro::Task<T>> {
public:
    using Value = AsyncValue<T>;

    class Element final : public providers_detail::AsyncElement<T, QCoro::Task<T>> {
    public:
        Element(ProviderContainer &container, const FutureProvider &provider)
            : providers_detail::AsyncElement<T, QCoro::Task<T>>(container, provider, provider.body())
        {
        }

    protected:
        void start(QCoro::Task<T> task) override
        {
            // Dropping the returned task detaches it; it checks that this
            // build is still current before storing its result.
            track(std::move(task), this->aliveToken(), this->generation());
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
            if (alive.expired() || this->generation() != builtAt) {
                co_return;
            }
            this->set(result.withPrevious(this->value()));
        }
    };

    explicit FutureProvider(typename FutureProvider::Build build, ProviderOptions options = {})
        : providers_detail::ProviderWithBody<FutureProvider<T>, QCoro::Task<T>>(std::move(build), options)
    {
    }
};
