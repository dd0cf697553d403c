// Provider<T>: a value computed by a body from other providers. The body runs
// on first use and again whenever a provider it watched changes; a body that
// throws leaves the error as the provider's state, rethrown on every read.
//
//   inline const Provider<QString> greetingProvider([](Ref ref) {
//       return QStringLiteral("Ciao ") + ref.watch(userNameProvider);
//   });
#pragma once

#include "core/providers/provider_container.h"

template <typename T> class Provider : public providers_detail::ProviderWithBody<Provider<T>, T> {
public:
    using Value = T;

    class Element final : public providers_detail::ElementBase {
    public:
        Element(ProviderContainer &container, const Provider &provider)
            : ElementBase(container, provider), m_body(provider.body())
        {
        }
        const T &value() const
        {
            if (m_error) {
                std::rethrow_exception(m_error);
            }
            return *m_value;
        }
        bool hasError() const { return static_cast<bool>(m_error); }

    protected:
        bool build(Ref ref) override
        {
            try {
                T next = m_body(std::move(ref));
                const bool changed = !m_value || !providers_detail::sameValue(*m_value, next);
                m_value = std::move(next);
                m_error = nullptr;
                return changed;
            } catch (...) {
                m_error = std::current_exception();
                m_value.reset();
                return true;
            }
        }

    private:
        const typename Provider::Build &m_body;
        std::optional<T> m_value;
        std::exception_ptr m_error;
    };

    explicit Provider(typename Provider::Build build, ProviderOptions options = {})
        : providers_detail::ProviderWithBody<Provider<T>, T>(std::move(build), options)
    {
    }
};
