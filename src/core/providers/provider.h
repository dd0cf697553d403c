// Provider<T>: a value computed by a body from other providers. The body runs
// on first use and again whenever a provider it watched changes; a body that
// throws leaves the error as the provider's state, rethrown on every read.
//
//   inline const Provider<QString> greetingProvider([](Ref ref) {
//       return QStringLiteral("Ciao ") + ref.watch(userNameProvider);
//   });
#pragma once

#include "core/providers/provider_container.h"

template <typename T> class Provider : public ProviderBase {
public:
    using Value = T;
    using BuildResult = T;
    using Build = std::function<T(Ref)>;

    class Element final : public providers_detail::ElementBase {
    public:
        Element(ProviderContainer &container, const Provider &provider)
            : ElementBase(container, provider), m_body(provider.m_build)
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
        const Build &m_body;
        std::optional<T> m_value;
        std::exception_ptr m_error;
    };

    explicit Provider(Build build, ProviderOptions options = {})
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
