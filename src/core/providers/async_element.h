// The element shared by the future and stream providers: its value is an
// AsyncValue that each build sets to loading (keeping the last value) and
// that results arriving later replace.
#pragma once

#include "core/providers/async_value.h"
#include "core/providers/provider_container.h"

namespace providers_detail {

template <typename T, typename Body> class AsyncElement : public ElementBase {
public:
    AsyncElement(ProviderContainer &container, const ProviderBase &provider,
                 const std::function<Body(Ref)> &body)
        : ElementBase(container, provider), m_body(body)
    {
    }
    const AsyncValue<T> &value() const { return m_value; }
    bool hasError() const { return false; }

protected:
    // Hands the body's result (a task, a stream) to the subclass, which
    // arranges for set() to be called with what it yields.
    virtual void start(Body source) = 0;

    void set(AsyncValue<T> next)
    {
        m_value = std::move(next);
        if (!isBuilding()) {
            valueChanged();
        }
    }

private:
    bool build(Ref ref) final
    {
        const AsyncValue<T> before = m_value;
        m_value = AsyncValue<T>::loading().withPrevious(before);
        try {
            start(m_body(std::move(ref)));
        } catch (...) {
            m_value = AsyncValue<T>::error(std::current_exception()).withPrevious(before);
        }
        return !sameValue(before, m_value);
    }

    const std::function<Body(Ref)> &m_body;
    AsyncValue<T> m_value;
};

} // namespace providers_detail
