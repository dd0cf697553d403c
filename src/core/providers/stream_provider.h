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

#include "core/providers/async_element.h"
#include "core/utils/stream.h"

template <typename T>
class StreamProvider : public providers_detail::ProviderWithBody<StreamProvider<T>, Stream<T>> {
public:
    using Value = AsyncValue<T>;

    class Element final : public providers_detail::AsyncElement<T, Stream<T>> {
    public:
        Element(ProviderContainer &container, const StreamProvider &provider)
            : providers_detail::AsyncElement<T, Stream<T>>(container, provider, provider.body())
        {
        }

    protected:
        void start(Stream<T> stream) override
        {
            m_subscription =
                stream.listen([this](const T &value) { this->set(AsyncValue<T>::data(value)); },
                              [this](std::exception_ptr error) {
                                  this->set(AsyncValue<T>::error(error).withPrevious(this->value()));
                              });
        }
        void releaseBuild() override { m_subscription.cancel(); }

    private:
        Subscription m_subscription;
    };

    explicit StreamProvider(typename StreamProvider::Build build, ProviderOptions options = {})
        : providers_detail::ProviderWithBody<StreamProvider<T>, Stream<T>>(std::move(build), options)
    {
    }
};
