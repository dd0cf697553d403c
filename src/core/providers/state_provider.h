// StateProvider<T, N>: a value that is set from outside through its notifier.
// The body gives the initial state; a rebuild (when a provider the body
// watched changes, or after invalidate) starts again from a new initial state
// with a new notifier, so do not keep a notifier reference across rebuilds:
// fetch it with container.notifier(p) or ref.notifier(p) each time.
//
//   inline const StateProvider<int> counterProvider([](Ref) { return 0; });
//   container.notifier(counterProvider).setState(3);
//
// A notifier with operations of its own derives from StateNotifier<T> and is
// named as the second template argument; it is constructed from the initial
// state:
//
//   class SessionController : public StateNotifier<std::optional<AppSession>> { ... };
//   inline const StateProvider<std::optional<AppSession>, SessionController> sessionProvider(...);
//
// A notifier that needs other providers (to listen to them or to start work
// that later sets its state) has a member `void attach(Ref ref)`: it is called
// once, right after the notifier is created, with the Ref of that build, so
// its listeners end with the notifier. A state it sets inside attach() is the
// state the build produces; watchers hear of later changes as usual.
#pragma once

#include "core/providers/provider_container.h"

template <typename T> class StateNotifier {
public:
    using State = T;

    explicit StateNotifier(T initial) : m_state(std::move(initial)) {}
    virtual ~StateNotifier() = default;
    StateNotifier(const StateNotifier &) = delete;
    StateNotifier &operator=(const StateNotifier &) = delete;

    const T &state() const { return m_state; }
    // Replaces the state; watchers and listeners hear of it unless the new
    // state equals the old one.
    void setState(T next)
    {
        if (providers_detail::sameValue(m_state, next)) {
            return;
        }
        m_state = std::move(next);
        if (m_onChange) {
            m_onChange();
        }
    }

private:
    template <typename, typename> friend class StateProvider;
    std::function<void()> m_onChange;
    T m_state;
};

template <typename T, typename N = StateNotifier<T>>
class StateProvider : public providers_detail::ProviderWithBody<StateProvider<T, N>, T> {
    static_assert(std::is_base_of_v<StateNotifier<T>, N>, "the notifier must derive from StateNotifier<T>");

public:
    using Value = T;
    using Notifier = N;

    class Element final : public providers_detail::ElementBase {
    public:
        Element(ProviderContainer &container, const StateProvider &provider)
            : ElementBase(container, provider), m_body(provider.body())
        {
        }
        const T &value() const { return notifier().state(); }
        bool hasError() const { return static_cast<bool>(m_error); }
        N &notifier() const
        {
            if (m_error) {
                std::rethrow_exception(m_error);
            }
            return *m_notifier;
        }

    protected:
        bool build(Ref ref) override
        {
            std::optional<T> before;
            if (m_notifier) {
                before = m_notifier->state();
                m_notifier->m_onChange = nullptr;
            }
            try {
                auto next = std::make_unique<N>(m_body(ref));
                next->m_onChange = [this] {
                    if (!isBuilding()) {
                        valueChanged();
                    }
                };
                m_notifier = std::move(next);
                if constexpr (requires(N & n) { n.attach(ref); }) {
                    m_notifier->attach(std::move(ref));
                }
                m_error = nullptr;
                return !before || !providers_detail::sameValue(*before, m_notifier->state());
            } catch (...) {
                m_error = std::current_exception();
                m_notifier.reset();
                return true;
            }
        }

    private:
        const typename StateProvider::Build &m_body;
        std::unique_ptr<N> m_notifier;
        std::exception_ptr m_error;
    };

    explicit StateProvider(typename StateProvider::Build initialState, ProviderOptions options = {})
        : providers_detail::ProviderWithBody<StateProvider<T, N>, T>(std::move(initialState), options)
    {
    }
};
