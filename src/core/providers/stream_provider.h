// StreamProvider<T>: follows a Stream<T> (core/utils/stream.h), typically a
// watched query. Its value is an AsyncValue<T>: loading until the first event,
// then the latest data or error (an error keeps the last data available). The
// element listens to the stream from its build until its next rebuild or its
// disposal, so the producer runs only while the provider lives.
//
//   inline const StreamProvider<QList<Client>> clientsProvider([](Ref ref) {
//       return ref.watch(clientRepositoryProvider)->watchAll(ref.watch(currentCompanyCodeProvider));
//   });
#pragma once

#include "core/providers/async_value.h"
#include "core/providers/provider_container.h"
#include "core/utils/stream.h"

template <typename T> class StreamProvider : public ProviderBase {
public:
    using Value = AsyncValue<T>;
    using BuildResult = Stream<T>;
    using Build = std::function<Stream<T>(Ref)>;

    class Element final : public providers_detail::ElementBase {
    public:
        Element(ProviderContainer &container, const StreamProvider &provider)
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
                const Stream<T> stream = m_body(std::move(ref));
                m_subscription = stream.listen([this](const T &value) { set(AsyncValue<T>::data(value)); },
                                               [this](std::exception_ptr error) {
                                                   set(AsyncValue<T>::error(error).withPrevious(m_value));
                                               });
            } catch (...) {
                m_value = AsyncValue<T>::error(std::current_exception()).withPrevious(before);
            }
            return !providers_detail::sameValue(before, m_value);
        }
        void releaseBuild() override { m_subscription.cancel(); }

    private:
        void set(AsyncValue<T> next)
        {
            m_value = std::move(next);
            if (!isBuilding()) {
                valueChanged();
            }
        }

        const Build &m_body;
        AsyncValue<T> m_value;
        Subscription m_subscription;
    };

    explicit StreamProvider(Build build, ProviderOptions options = {})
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
