// Bookkeeping of the provider container: element creation, staleness and
// rebuilds, change delivery and disposal. See provider_container.h.
#include "core/providers/provider_container.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

using providers_detail::ElementBase;

namespace {

// Returns the error instead of throwing it, so that each call site keeps a visible throw.
std::logic_error usageError(const ProviderBase &provider, const std::string &what)
{
    return std::logic_error(std::string("provider ") + provider.name() + ": " + what);
}

} // namespace

// ---- ElementBase ----

void ElementBase::valueChanged()
{
    m_container.valueChanged(*this);
}

// ---- Ref ----

ElementBase &Ref::self(const char *use) const
{
    // The token is tested before m_self is touched, because the pointer dangles once the element
    // is gone.
    if (m_alive.expired()) {
        throw std::logic_error(std::string("Ref::") + use + " used after its provider was disposed");
    }
    return *m_self;
}

// Also compares generations, so a Ref kept from build 1 is refused while build 2 runs, although
// the element is building again.
ElementBase &Ref::building(const char *use) const
{
    auto &element = self(use);
    if (!element.m_building || element.m_generation != m_generation) {
        throw usageError(element.provider(), std::string(use) + " is only allowed while the provider builds");
    }
    return element;
}

// Unlike building(), this accepts a Ref whose build has ended, as long as no newer build has
// begun. The callback then waits for runDisposers().
void Ref::onDispose(std::function<void()> fn) const
{
    if (m_alive.expired() || m_self->m_generation != m_generation) {
        // The state this callback guards is already gone.
        fn();
        return;
    }
    m_self->m_disposers.push_back(std::move(fn));
}

void Ref::invalidate(const ProviderBase &provider) const
{
    self("invalidate");
    m_container->invalidate(provider);
}

// ---- ProviderContainer::Operation ----

ProviderContainer::Operation::~Operation()
{
    // After finish() the depth is already given back, so counting down again here would unbalance
    // it.
    if (m_finished) {
        return;
    }
    // Unwinding from an error: settle what happened so far, but the original
    // error is the one that travels on.
    if (--m_c.m_depth == 0) {
        try {
            m_c.settle();
        } catch (...) {
        }
    }
}

void ProviderContainer::Operation::finish()
{
    // Set before settling, because settle() can rethrow a listener's error and the destructor then
    // runs during the unwinding.
    m_finished = true;
    if (--m_c.m_depth == 0) {
        m_c.settle();
    }
}

// ---- ProviderContainer ----

ProviderContainer::~ProviderContainer()
{
    // dispose() rethrows the first error of a cleanup callback, and an exception leaving a
    // destructor would end the program.
    try {
        dispose();
    } catch (...) {
    }
}

void ProviderContainer::checkThread() const
{
    if (std::this_thread::get_id() != m_thread) {
        // Not an exception: the caller on the wrong thread may well be a
        // worker that swallows it, and the race is a fault of the program.
        std::fputs("ProviderContainer used from a thread other than the one that created it "
                   "(the UI thread)\n",
                   stderr);
        std::abort();
    }
}

void ProviderContainer::checkUsable() const
{
    checkThread();
    if (m_disposed) {
        throw std::logic_error("provider container used after dispose()");
    }
}

ElementBase &ProviderContainer::acquire(const ProviderBase &provider)
{
    checkUsable();
    auto it = m_elements.find(&provider);
    if (it == m_elements.end()) {
        // Stored before its first build, so a body that reaches its own provider again finds this
        // element marked as building and gets the circular dependency error instead of recursing
        // without end.
        it = m_elements.emplace(&provider, provider.createElement(*this)).first;
    }
    ElementBase &element = *it->second;
    ensureFresh(element);
    return element;
}

// Brings an element up to date on demand. Clean returns at once, dirty rebuilds, and check first
// asks the dependencies whether a rebuild is needed.
void ProviderContainer::ensureFresh(ElementBase &element)
{
    if (element.m_building) {
        throw usageError(element.provider(), "circular dependency");
    }
    using Status = ElementBase::Status;
    if (element.m_status == Status::check) {
        // Rebuild only when a watched value really changed.
        const auto dependencies = element.m_dependencies;
        bool changed = false;
        // Each dependency is refreshed before its version is compared. If it was seen at version 3
        // and its rebuild yields an equal value, it stays at 3 and this body need not run. The
        // loop stops at the first difference, since the new build may not watch the remaining
        // ones.
        for (const auto &[dependency, seenVersion] : dependencies) {
            ensureFresh(*dependency);
            if (dependency->m_version != seenVersion) {
                changed = true;
                break;
            }
        }
        if (!changed) {
            element.m_status = Status::clean;
            return;
        }
        element.m_status = Status::dirty;
    }
    if (element.m_status != Status::clean) {
        rebuild(element);
    }
}

// Cleans up after the previous build, runs the body with an empty dependency set that it fills
// again, then drops the links it no longer uses. Listeners are only queued here; settle() calls
// them.
void ProviderContainer::rebuild(ElementBase &element)
{
    runDisposers(element);
    auto oldDependencies = std::exchange(element.m_dependencies, {});
    // Marked clean before the body runs, so that a watched value changing
    // while it runs leaves the element stale again instead of being lost.
    element.m_status = ElementBase::Status::clean;
    element.m_building = true;
    // Makes Refs of earlier builds outdated, and lets FutureProvider drop the result of a task
    // started by one.
    ++element.m_generation;
    bool changed = false;
    try {
        changed = element.build(Ref(this, &element, element.m_generation));
    } catch (...) {
        // Provider and AsyncElement catch their body's errors inside build(). Anything that still
        // escapes leaves the element dirty, so the next read tries again.
        element.m_building = false;
        element.m_status = ElementBase::Status::dirty;
        throw;
    }
    element.m_building = false;
    // Compared only after the build, so a dependency watched both times keeps its link throughout.
    // With A and B before and B and C now, only A loses its dependent and may be disposed.
    for (const auto &[dependency, version] : oldDependencies) {
        if (!element.m_dependencies.count(dependency)) {
            dependency->m_dependents.erase(&element);
            addCandidate(*dependency);
        }
    }
    // Numbered when the first build ends, so a dependency first built inside this body gets the
    // lower number: 1 for it, 2 for this element. Zero means the first build has not finished.
    if (element.m_mountOrder == 0) {
        element.m_mountOrder = ++m_mountCounter;
    }
    // The version moves only for a changed value, which is what lets dependents in the check state
    // skip their rebuild. The token travels with the raw pointer because the element may be gone
    // before settle() reaches it.
    if (changed) {
        ++element.m_version;
        m_toNotify.emplace_back(&element, element.aliveToken());
    }
}

// Marks the whole chain above an element without building anything. Dependents get check, not
// dirty, because the values between may turn out equal. Only those with listeners are queued for a
// refresh; the others wait until they are read.
void ProviderContainer::markDependentsStale(ElementBase &element)
{
    for (ElementBase *dependent : element.m_dependents) {
        if (dependent->m_status != ElementBase::Status::clean) {
            continue; // already stale, and so are its own dependents
        }
        dependent->m_status = ElementBase::Status::check;
        if (!dependent->m_listeners.empty()) {
            m_toRefresh.emplace_back(dependent, dependent->aliveToken());
        }
        markDependentsStale(*dependent);
    }
}

// For a value replaced outside a build, such as an async result. The element itself is not
// rebuilt; its new version tells dependents to do so. After disposal a late result is ignored.
void ProviderContainer::valueChanged(ElementBase &element)
{
    if (m_disposed) {
        return;
    }
    Operation op(*this);
    ++element.m_version;
    m_toNotify.emplace_back(&element, element.aliveToken());
    markDependentsStale(element);
    op.finish();
}

// A provider without an element has nothing to refresh, and one that is building is left alone.
// The version stays as it is: the later rebuild raises it if the value differs, so an equal result
// does not rebuild the dependents.
void ProviderContainer::invalidate(const ProviderBase &provider)
{
    checkUsable();
    auto it = m_elements.find(&provider);
    if (it == m_elements.end() || it->second->m_building) {
        return;
    }
    Operation op(*this);
    ElementBase &element = *it->second;
    runDisposers(element);
    element.m_status = ElementBase::Status::dirty;
    if (!element.m_listeners.empty()) {
        m_toRefresh.emplace_back(&element, element.aliveToken());
    }
    markDependentsStale(element);
    op.finish();
}

// Ends what the last build set up: its subscriptions first, then the subclass's own state, then
// the callbacks in order of registration. The lists are left empty, so the call in rebuild() after
// an invalidate() does not repeat them.
void ProviderContainer::runDisposers(ElementBase &element)
{
    // Moved out first: a callback may register again or touch other elements.
    auto subscriptions = std::exchange(element.m_refSubscriptions, {});
    subscriptions.clear();
    element.releaseBuild();
    auto disposers = std::exchange(element.m_disposers, {});
    for (auto &fn : disposers) {
        fn();
    }
}

// Removes the back links before the element is destroyed, so no dependency keeps a pointer to it.
// Dependencies may become candidates in turn, which settle() handles in a further pass. The
// reference is invalid after the erase.
void ProviderContainer::disposeElement(ElementBase &element)
{
    runDisposers(element);
    for (const auto &[dependency, version] : element.m_dependencies) {
        dependency->m_dependents.erase(&element);
        addCandidate(*dependency);
    }
    element.m_dependencies.clear();
    m_elements.erase(&element.provider());
}

// Only nominates the element. settle() tests it again, so one that gained a listener in the
// meantime survives.
void ProviderContainer::addCandidate(ElementBase &element)
{
    if (element.provider().isAutoDispose()) {
        m_disposeCandidates.emplace_back(&element, element.aliveToken());
    }
}

// Works the queues off in a fixed order: refreshes, then listeners, then disposals. Each pass
// starts again from the top, so listeners run once the queued rebuilds are done, and elements are
// disposed only when nothing else is waiting. Errors are kept until the end so that one failure
// does not stop the rest.
void ProviderContainer::settle()
{
    ++m_depth; // changes made by listeners are queued, not settled recursively
    std::exception_ptr firstError;
    auto record = [&firstError] {
        if (!firstError) {
            firstError = std::current_exception();
        }
    };
    while (!m_disposed) {
        if (!m_toRefresh.empty()) {
            // The queue is swapped out before the loop, since a rebuild may append to it.
            for (auto &[element, alive] : std::exchange(m_toRefresh, {})) {
                if (!alive.expired() && !element->m_listeners.empty()) {
                    try {
                        ensureFresh(*element);
                    } catch (...) {
                        record();
                    }
                }
            }
            continue;
        }
        if (!m_toNotify.empty()) {
            auto pending = std::exchange(m_toNotify, {});
            std::set<ElementBase *> done;
            for (auto &[element, alive] : pending) {
                // An element queued several times in one pass calls its listeners once.
                if (alive.expired() || !done.insert(element).second) {
                    continue;
                }
                // Iterates over a copy, because a listener may add or remove others. The lookup by
                // id below skips those removed meanwhile, and the token check stops if the element
                // itself has gone.
                const auto listeners = element->m_listeners;
                for (const auto &[id, fn] : listeners) {
                    if (alive.expired()) {
                        break;
                    }
                    if (element->m_listeners.count(id)) {
                        try {
                            fn();
                        } catch (...) {
                            record();
                        }
                    }
                }
            }
            continue;
        }
        if (!m_disposeCandidates.empty()) {
            for (auto &[element, alive] : std::exchange(m_disposeCandidates, {})) {
                if (!alive.expired() && !element->hasListeners() && !element->m_building &&
                    element->m_mountOrder != 0) {
                    try {
                        disposeElement(*element);
                    } catch (...) {
                        record();
                    }
                }
            }
            continue;
        }
        break;
    }
    // Restored before rethrowing, or later operations would not reach depth zero and settle.
    --m_depth;
    if (firstError) {
        std::rethrow_exception(firstError);
    }
}

std::uint64_t ProviderContainer::addListener(ElementBase &element, std::function<void()> fn)
{
    // Ids are not reused, so an old subscription cannot remove a newer listener.
    const auto id = m_nextListenerId++;
    element.m_listeners.emplace(id, std::move(fn));
    return id;
}

Subscription ProviderContainer::listenerSubscription(ElementBase &element, std::uint64_t id)
{
    std::weak_ptr<void> containerAlive = m_alive;
    std::weak_ptr<void> elementAlive = element.aliveToken();
    // The container's token is tested before any member is used, since a subscription may outlive
    // the container. A repeated call finds the id already erased and does nothing.
    return Subscription([this, containerAlive, elementAlive, element = &element, id] {
        if (containerAlive.expired()) {
            return;
        }
        checkThread();
        if (elementAlive.expired() || m_disposed) {
            return;
        }
        if (element->m_listeners.erase(id) == 0) {
            return;
        }
        Operation op(*this);
        addCandidate(*element);
        op.finish();
    });
}

void ProviderContainer::dispose()
{
    checkThread();
    if (m_disposed) {
        return;
    }
    // Set before the callbacks run: one that reads a provider gets the logic_error of
    // checkUsable(), a nested dispose() returns at once, and a running settle() ends its loop.
    m_disposed = true;
    std::vector<ElementBase *> order;
    for (auto &[provider, element] : m_elements) {
        order.push_back(element.get());
    }
    // Newest first; an element still in its first build counts as newest.
    std::sort(order.begin(), order.end(), [](ElementBase *a, ElementBase *b) {
        // Mount orders 1, 2 and 0 are visited as 0, 2, 1, so an element is cleaned up before the
        // dependencies its first build created.
        const auto ka = a->m_mountOrder ? a->m_mountOrder : UINT64_MAX;
        const auto kb = b->m_mountOrder ? b->m_mountOrder : UINT64_MAX;
        return ka > kb;
    });
    std::exception_ptr firstError;
    for (ElementBase *element : order) {
        try {
            runDisposers(*element);
        } catch (...) {
            if (!firstError) {
                firstError = std::current_exception();
            }
        }
    }
    m_toRefresh.clear();
    m_toNotify.clear();
    m_disposeCandidates.clear();
    // Elements are destroyed only after the callbacks of all of them have run, and the map is
    // already empty while their destructors do.
    auto elements = std::exchange(m_elements, {});
    elements.clear();
    if (firstError) {
        std::rethrow_exception(firstError);
    }
}
