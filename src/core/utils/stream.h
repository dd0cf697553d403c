// A small single-threaded event stream: the contract between producers of
// repeated values (watched queries, progress maps) and their consumers
// (providers, view models). Everything happens on the thread that owns the
// stream, the UI thread; there are no locks.
//
// A producer owns a StreamController<T>; consumers get Stream<T> handles and
// listen(). The controller learns when the first listener arrives and when
// the last one leaves, so a watched query runs only while someone listens.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <utility>

class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
    Subscription(const Subscription &) = delete;
    Subscription &operator=(const Subscription &) = delete;
    Subscription(Subscription &&other) noexcept : m_cancel(std::exchange(other.m_cancel, {})) {}
    Subscription &operator=(Subscription &&other) noexcept
    {
        if (this != &other) {
            cancel();
            m_cancel = std::exchange(other.m_cancel, {});
        }
        return *this;
    }
    ~Subscription() { cancel(); }

    // Stops delivery; safe to call more than once.
    void cancel()
    {
        if (auto c = std::exchange(m_cancel, {})) {
            c();
        }
    }
    bool active() const { return static_cast<bool>(m_cancel); }

private:
    std::function<void()> m_cancel;
};

namespace stream_detail {

template <typename T> struct State {
    struct Listener {
        std::function<void(const T &)> onData;
        std::function<void(std::exception_ptr)> onError;
    };
    std::map<std::uint64_t, Listener> listeners;
    std::uint64_t nextId = 1;
    std::function<void()> onFirstListener;
    std::function<void()> onLastListenerGone;
    bool closed = false;

    // Delivery to every listener. The caller keeps the state alive meanwhile
    // (a producer holds it strongly, or locks its weak pointer first).
    void add(const T &value)
    {
        forEachListener([&](const Listener &l) {
            if (l.onData) {
                l.onData(value);
            }
        });
    }
    void addError(std::exception_ptr error)
    {
        forEachListener([&](const Listener &l) {
            if (l.onError) {
                l.onError(error);
            }
        });
    }

private:
    // Walks a copy: a listener may subscribe or cancel while we deliver, and
    // one cancelled meanwhile is skipped.
    template <typename F> void forEachListener(const F &deliver)
    {
        const auto snapshot = listeners;
        for (const auto &[id, l] : snapshot) {
            if (listeners.count(id)) {
                deliver(l);
            }
        }
    }
};

} // namespace stream_detail

template <typename T> class Stream {
public:
    using DataFn = std::function<void(const T &)>;
    using ErrorFn = std::function<void(std::exception_ptr)>;

    Stream() = default;
    explicit Stream(std::shared_ptr<stream_detail::State<T>> state) : m_state(std::move(state)) {}

    bool isValid() const { return static_cast<bool>(m_state); }

    // Registers a listener. Delivery stops when the returned Subscription is
    // cancelled or destroyed. Listeners may cancel from inside a callback.
    [[nodiscard]] Subscription listen(DataFn onData, ErrorFn onError = {}) const
    {
        if (!m_state || m_state->closed) {
            return {};
        }
        auto state = m_state;
        const auto id = state->nextId++;
        state->listeners.emplace(id, typename stream_detail::State<T>::Listener{std::move(onData), std::move(onError)});
        if (state->listeners.size() == 1 && state->onFirstListener) {
            state->onFirstListener();
        }
        std::weak_ptr<stream_detail::State<T>> weak = state;
        return Subscription([weak, id] {
            if (auto s = weak.lock()) {
                if (s->listeners.erase(id) > 0 && s->listeners.empty() && s->onLastListenerGone) {
                    s->onLastListenerGone();
                }
            }
        });
    }

private:
    std::shared_ptr<stream_detail::State<T>> m_state;
};

template <typename T> class StreamController {
public:
    StreamController() : m_state(std::make_shared<stream_detail::State<T>>()) {}

    Stream<T> stream() const { return Stream<T>(m_state); }

    // Called when the listener count goes from 0 to 1 and from 1 to 0.
    void setOnFirstListener(std::function<void()> fn) { m_state->onFirstListener = std::move(fn); }
    void setOnLastListenerGone(std::function<void()> fn) { m_state->onLastListenerGone = std::move(fn); }

    bool hasListeners() const { return !m_state->listeners.empty(); }

    void add(const T &value) { m_state->add(value); }
    void addError(std::exception_ptr error) { m_state->addError(error); }

    // No further listeners are accepted; existing ones are dropped.
    void close()
    {
        m_state->closed = true;
        m_state->listeners.clear();
    }

private:
    std::shared_ptr<stream_detail::State<T>> m_state;
};
