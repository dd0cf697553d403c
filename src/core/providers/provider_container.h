// The provider container: owns one live value ("element") per provider that
// has been used, builds it on first use, rebuilds it when a provider it
// watches changes, tells listeners about changes, and disposes it (running its
// onDispose callbacks) when the container goes or, for auto-dispose
// providers, when nothing listens to it any more.
//
// Everything runs on the thread that created the container (the UI thread);
// there are no locks. Every call checks this and aborts the process when it
// comes from another thread: a value built or delivered there would race with
// the UI thread's reads. The kinds of providers live in their own headers
// (provider.h, state_provider.h, future_provider.h, stream_provider.h,
// family.h); include "core/providers/providers.h" for all of them. QML reads
// providers through ProviderProperty (provider_property.h, README.md).
//
// Terms used below:
// - A provider is a top-level constant; its address is its identity.
// - Its element is the value (plus bookkeeping) inside one container.
// - A listener is a callback registered with ProviderContainer::listen or
//   Ref::listen; a dependent is another element that watches it. Both keep an
//   auto-dispose element alive.
//
// How changes travel: when an element's value changes, every element that
// watches it (directly or further down) is marked possibly stale. Elements that
// someone listens to are brought up to date at the end of the current
// operation; the others are rebuilt lazily on their next read. A rebuild runs
// only when a watched value really changed (values are compared with ==
// where the type has it), so a diamond of providers never shows a mix of old
// and new values, and listeners are called once per change.
#pragma once

#include "core/utils/stream.h"

#include <concepts>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

class ProviderContainer;
class Ref;

struct ProviderOptions {
    // Shown in error messages (circular dependencies, use after disposal).
    const char *name = nullptr;
    // Dispose the element as soon as no listener and no dependent is left.
    bool autoDispose = false;
};

namespace providers_detail {
class ElementBase;

template <typename T> bool sameValue(const T &a, const T &b)
{
    if constexpr (std::equality_comparable<T>) {
        return a == b;
    } else {
        return false;
    }
}
} // namespace providers_detail

// Base of every provider. Providers are immutable descriptions of how to build
// a value; they are compared by address, so copying one is not allowed.
class ProviderBase {
public:
    explicit ProviderBase(ProviderOptions options) : m_options(options) {}
    virtual ~ProviderBase() = default;
    ProviderBase(const ProviderBase &) = delete;
    ProviderBase &operator=(const ProviderBase &) = delete;

    const char *name() const { return m_options.name ? m_options.name : "(unnamed provider)"; }
    bool isAutoDispose() const { return m_options.autoDispose; }

protected:
    friend class ProviderContainer;
    virtual std::unique_ptr<providers_detail::ElementBase>
    createElement(ProviderContainer &container) const = 0;

private:
    ProviderOptions m_options;
};

namespace providers_detail {

// The part of an element that the container manages; the value itself lives in
// the typed subclass of each provider kind.
class ElementBase {
public:
    ElementBase(ProviderContainer &container, const ProviderBase &provider)
        : m_container(container), m_provider(provider)
    {
    }
    virtual ~ElementBase() = default;
    ElementBase(const ElementBase &) = delete;
    ElementBase &operator=(const ElementBase &) = delete;

    const ProviderBase &provider() const { return m_provider; }

protected:
    // Runs the provider's body for a new build. Returns whether the exposed
    // value differs from the one before. Errors of the body are kept as the
    // element's state, never thrown from here.
    virtual bool build(Ref ref) = 0;
    // Drops what the previous build holds (stream subscriptions); called before
    // each rebuild and at disposal. Must tolerate being called twice.
    virtual void releaseBuild() {}

    // Reports a value change that happened outside build() (a state set
    // through a notifier, an async result).
    void valueChanged();
    bool isBuilding() const { return m_building; }
    std::uint64_t generation() const { return m_generation; }
    // Expires when the element is disposed; async work checks it before
    // touching the element.
    std::weak_ptr<void> aliveToken() const { return m_alive; }

private:
    friend class ::ProviderContainer;
    friend class ::Ref;

    enum class Status { unbuilt, clean, check, dirty };

    bool hasListeners() const { return !m_listeners.empty() || !m_dependents.empty(); }

    ProviderContainer &m_container;
    const ProviderBase &m_provider;
    std::shared_ptr<char> m_alive = std::make_shared<char>();
    Status m_status = Status::unbuilt;
    bool m_building = false;
    std::uint64_t m_version = 0;                           // bumped on every value change
    std::uint64_t m_generation = 0;                        // bumped on every build
    std::uint64_t m_mountOrder = 0;                        // order in which first builds completed; 0 before
    std::map<ElementBase *, std::uint64_t> m_dependencies; // watched → version seen
    std::set<ElementBase *> m_dependents;
    std::map<std::uint64_t, std::function<void()>> m_listeners;
    std::vector<std::function<void()>> m_disposers;
    std::vector<Subscription> m_refSubscriptions; // Ref::listen of the current build
};

// What every provider kind has: its body and the element type it creates.
// Self is the provider kind (CRTP); it defines Self::Element, constructed
// from the container and the provider.
template <typename Self, typename Body> class ProviderWithBody : public ProviderBase {
public:
    using BuildResult = Body;
    using Build = std::function<Body(Ref)>;

    explicit ProviderWithBody(Build build, ProviderOptions options)
        : ProviderBase(options), m_build(std::move(build))
    {
    }
    // The element keeps a reference: providers outlive their elements.
    const Build &body() const { return m_build; }

protected:
    std::unique_ptr<ElementBase> createElement(ProviderContainer &container) const override
    {
        return std::make_unique<typename Self::Element>(container, static_cast<const Self &>(*this));
    }

private:
    Build m_build;
};

// The value of an element as an optional: none while it holds a build error.
template <typename E>
auto currentValue(const E &element) -> std::optional<std::decay_t<decltype(element.value())>>
{
    if (element.hasError()) {
        return std::nullopt;
    }
    return element.value();
}

// Wraps a user callback, either f(next) or f(previous, next) where previous is
// a std::optional (empty only when the provider held an error before), into a
// change listener that skips notifications whose value did not change.
template <typename P, typename F> std::function<void()> makeListener(typename P::Element &element, F onChange)
{
    using V = typename P::Value;
    auto previous = std::make_shared<std::optional<V>>(currentValue(element));
    return [&element, previous, onChange = std::move(onChange)]() mutable {
        std::optional<V> next = currentValue(element);
        if (!next) {
            return;
        }
        if (*previous && sameValue(**previous, *next)) {
            return;
        }
        std::optional<V> before = std::exchange(*previous, next);
        if constexpr (std::is_invocable_v<F &, const std::optional<V> &, const V &>) {
            onChange(before, *next);
        } else {
            onChange(*next);
        }
    };
}

} // namespace providers_detail

// The handle a provider's body gets to reach the container. Cheap to copy;
// bodies take it by value (coroutine bodies must, since they outlive the
// call). watch() is allowed only while the body runs; read(), listen() and
// onDispose() also later, as long as the element lives; after disposal they
// throw std::logic_error.
class Ref {
public:
    // The value of `provider`; this element rebuilds whenever it changes.
    template <typename P> typename P::Value watch(const P &provider) const;
    // The value of `provider`, without rebuilding on change.
    template <typename P> typename P::Value read(const P &provider) const;
    // Calls onChange(next) or onChange(previous, next) on every change of
    // `provider` until this element rebuilds or is disposed.
    template <typename P, typename F> void listen(const P &provider, F onChange) const;
    // The notifier of a state provider (see state_provider.h).
    template <typename P> typename P::Notifier &notifier(const P &provider) const;
    // Runs `fn` before this element's next rebuild or its disposal, whichever
    // comes first (callbacks run in registration order).
    void onDispose(std::function<void()> fn) const;
    // Throws away the value of `provider` (running its onDispose callbacks);
    // it is built again on its next use, at once if someone listens to it.
    void invalidate(const ProviderBase &provider) const;
    ProviderContainer &container() const { return *m_container; }

private:
    friend class ProviderContainer;
    Ref(ProviderContainer *container, providers_detail::ElementBase *self, std::uint64_t generation)
        : m_container(container), m_self(self), m_alive(self->aliveToken()), m_generation(generation)
    {
    }
    providers_detail::ElementBase &self(const char *use) const;
    providers_detail::ElementBase &building(const char *use) const;

    ProviderContainer *m_container;
    providers_detail::ElementBase *m_self;
    std::weak_ptr<void> m_alive;
    std::uint64_t m_generation;
};

class ProviderContainer {
public:
    ProviderContainer() = default;
    // Disposes every element (see dispose()).
    ~ProviderContainer();
    ProviderContainer(const ProviderContainer &) = delete;
    ProviderContainer &operator=(const ProviderContainer &) = delete;

    // The value of `provider`, built on first use. A Provider whose body threw
    // rethrows that error here. Reading an auto-dispose provider that nothing
    // listens to builds it and disposes it again at once: listen to keep it.
    template <typename P> typename P::Value read(const P &provider);
    // Calls onChange(next) or onChange(previous, next) whenever the value of
    // `provider` changes, until the returned Subscription is cancelled or
    // destroyed. The current value is not reported.
    template <typename P, typename F> [[nodiscard]] Subscription listen(const P &provider, F onChange);
    // The notifier of a state provider, to change its state.
    template <typename P> typename P::Notifier &notifier(const P &provider);
    // See Ref::invalidate.
    void invalidate(const ProviderBase &provider);
    // Whether `provider` currently has a live element in this container.
    bool exists(const ProviderBase &provider) const { return m_elements.count(&provider) > 0; }

    // Disposes every element, the most recently built first (so a provider is
    // disposed before the providers it was built from), running their onDispose
    // callbacks. The container cannot be used afterwards.
    void dispose();
    bool isDisposed() const { return m_disposed; }

private:
    friend class Ref;
    friend class providers_detail::ElementBase;
    using ElementBase = providers_detail::ElementBase;
    using Pending = std::vector<std::pair<ElementBase *, std::weak_ptr<void>>>;

    // Groups the work of one public call; changes made inside it are settled
    // (stale listened elements refreshed, listeners called, unused auto-dispose
    // elements disposed) when the outermost one finishes.
    class Operation {
    public:
        explicit Operation(ProviderContainer &c) : m_c(c)
        {
            m_c.checkThread();
            ++m_c.m_depth;
        }
        ~Operation();
        void finish(); // settles and lets errors of listeners propagate
    private:
        ProviderContainer &m_c;
        bool m_finished = false;
    };

    ElementBase &acquire(const ProviderBase &provider);
    void ensureFresh(ElementBase &element);
    void rebuild(ElementBase &element);
    void markDependentsStale(ElementBase &element);
    void valueChanged(ElementBase &element);
    void runDisposers(ElementBase &element);
    void disposeElement(ElementBase &element);
    void addCandidate(ElementBase &element);
    void settle();
    std::uint64_t addListener(ElementBase &element, std::function<void()> fn);
    Subscription listenerSubscription(ElementBase &element, std::uint64_t id);
    void checkUsable() const;
    void checkThread() const;

    std::map<const ProviderBase *, std::unique_ptr<ElementBase>> m_elements;
    std::shared_ptr<char> m_alive = std::make_shared<char>();
    Pending m_toRefresh;
    Pending m_toNotify;
    Pending m_disposeCandidates;
    int m_depth = 0;
    std::uint64_t m_mountCounter = 0;
    std::uint64_t m_nextListenerId = 1;
    bool m_disposed = false;
    std::thread::id m_thread = std::this_thread::get_id();
};

// ---- template definitions ----

template <typename P> typename P::Value ProviderContainer::read(const P &provider)
{
    Operation op(*this);
    auto &element = static_cast<typename P::Element &>(acquire(provider));
    addCandidate(element);
    typename P::Value value = element.value();
    op.finish();
    return value;
}

template <typename P, typename F> Subscription ProviderContainer::listen(const P &provider, F onChange)
{
    Operation op(*this);
    auto &element = static_cast<typename P::Element &>(acquire(provider));
    const auto id = addListener(element, providers_detail::makeListener<P>(element, std::move(onChange)));
    op.finish();
    return listenerSubscription(element, id);
}

template <typename P> typename P::Notifier &ProviderContainer::notifier(const P &provider)
{
    Operation op(*this);
    auto &element = static_cast<typename P::Element &>(acquire(provider));
    auto &result = element.notifier();
    op.finish();
    return result;
}

template <typename P> typename P::Value Ref::watch(const P &provider) const
{
    auto &self = building("watch");
    ProviderContainer::Operation op(*m_container);
    auto &element = static_cast<typename P::Element &>(m_container->acquire(provider));
    self.m_dependencies[&element] = element.m_version;
    element.m_dependents.insert(&self);
    typename P::Value value = element.value();
    op.finish();
    return value;
}

template <typename P> typename P::Value Ref::read(const P &provider) const
{
    self("read");
    return m_container->read(provider);
}

template <typename P, typename F> void Ref::listen(const P &provider, F onChange) const
{
    auto &me = self("listen");
    ProviderContainer::Operation op(*m_container);
    auto &element = static_cast<typename P::Element &>(m_container->acquire(provider));
    const auto id =
        m_container->addListener(element, providers_detail::makeListener<P>(element, std::move(onChange)));
    me.m_refSubscriptions.push_back(m_container->listenerSubscription(element, id));
    op.finish();
}

template <typename P> typename P::Notifier &Ref::notifier(const P &provider) const
{
    self("notifier");
    return m_container->notifier(provider);
}
