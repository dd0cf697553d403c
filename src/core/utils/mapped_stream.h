// A stream whose values are another stream's values passed through a
// function: a list of rows turned into the list of their names, for
// instance. The source is listened to only while the mapped stream has
// listeners.
//
// Ownership follows the watch streams of the database: the mapped stream's
// state owns the mapper (through its first and last listener callbacks); the
// mapper holds that state only while it has listeners.
#pragma once

#include "core/utils/stream.h"

#include <functional>
#include <memory>

template <typename T, typename U> class MappedStream {
public:
    static Stream<U> create(Stream<T> source, std::function<U(const T &)> transform)
    {
        auto mapper =
            std::shared_ptr<MappedStream>(new MappedStream(std::move(source), std::move(transform)));
        auto state = std::make_shared<stream_detail::State<U>>();
        mapper->m_state = state;
        state->onFirstListener = [mapper] { mapper->start(); };
        state->onLastListenerGone = [mapper] { mapper->stop(); };
        return Stream<U>(state);
    }

private:
    MappedStream(Stream<T> source, std::function<U(const T &)> transform)
        : m_source(std::move(source)), m_transform(std::move(transform))
    {
    }

    void start()
    {
        m_listenedState = m_state.lock();
        std::weak_ptr<stream_detail::State<U>> weak = m_state;
        const auto transform = m_transform;
        m_subscription = m_source.listen(
            [weak, transform](const T &value) {
                if (auto state = weak.lock()) {
                    state->add(transform(value));
                }
            },
            [weak](std::exception_ptr error) {
                if (auto state = weak.lock()) {
                    state->addError(error);
                }
            });
    }

    void stop()
    {
        m_subscription.cancel();
        m_listenedState.reset();
    }

    Stream<T> m_source;
    std::function<U(const T &)> m_transform;
    std::weak_ptr<stream_detail::State<U>> m_state;
    std::shared_ptr<stream_detail::State<U>> m_listenedState;
    Subscription m_subscription;
};

template <typename U, typename T> Stream<U> mapStream(Stream<T> source, std::function<U(const T &)> transform)
{
    return MappedStream<T, U>::create(std::move(source), std::move(transform));
}
