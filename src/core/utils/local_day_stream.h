// A stream of a query over the current local calendar day that moves on to
// the next day at each local midnight, so a list of "today" left open over
// midnight shows the new day instead of keeping yesterday's.
//
// The day runs from 00:00 of its date to 00:00 of the next date in local
// time (calendar arithmetic, so a daylight-saving day lasts 23 or 25 hours).
// While the stream has listeners, a Clock timer is armed for the end of the
// day; when it fires, the query of the new day replaces the old one and
// emits at once. A timer that fires early is armed again for the rest.
//
// Ownership as for watched queries: the stream's state owns this object
// through its first/last listener callbacks; this object holds the state only
// while it is listened to.
#pragma once

#include "core/utils/stream.h"
#include "platform/clock.h"

#include <QDateTime>

#include <algorithm>
#include <functional>
#include <memory>

template <typename T> class LocalDayStream : public std::enable_shared_from_this<LocalDayStream<T>> {
public:
    // The stream of the window [start, end).
    using Open = std::function<Stream<T>(QDateTime start, QDateTime end)>;

    static Stream<T> create(Open open)
    {
        auto day = std::shared_ptr<LocalDayStream>(new LocalDayStream(std::move(open)));
        auto state = std::make_shared<stream_detail::State<T>>();
        day->m_state = state;
        state->onFirstListener = [day] { day->start(); };
        state->onLastListenerGone = [day] { day->stop(); };
        return Stream<T>(state);
    }

    ~LocalDayStream() { stop(); }

private:
    explicit LocalDayStream(Open open) : m_open(std::move(open)) {}

    void start()
    {
        if (m_listenedState) {
            return;
        }
        m_listenedState = m_state.lock();
        std::weak_ptr<LocalDayStream> weak = this->shared_from_this();
        m_timer = Clock::instance().createTimer([weak] {
            if (auto self = weak.lock()) {
                self->onTimer();
            }
        });
        openToday();
    }

    void stop()
    {
        m_window.cancel();
        m_timer.reset();
        m_listenedState.reset();
    }

    void openToday()
    {
        const QDate today = Clock::instance().now().toLocalTime().date();
        m_end = today.addDays(1).startOfDay();
        m_window.cancel();
        std::weak_ptr<stream_detail::State<T>> state = m_state;
        m_window = m_open(today.startOfDay(), m_end)
                       .listen(
                           [state](const T &value) {
                               if (auto s = state.lock()) {
                                   s->add(value);
                               }
                           },
                           [state](std::exception_ptr error) {
                               if (auto s = state.lock()) {
                                   s->addError(error);
                               }
                           });
        armTimer();
    }

    void onTimer()
    {
        if (Clock::instance().now() < m_end) {
            armTimer();
            return;
        }
        openToday();
    }

    void armTimer() { m_timer->start(std::max<qint64>(Clock::instance().now().msecsTo(m_end), 0)); }

    Open m_open;
    std::weak_ptr<stream_detail::State<T>> m_state;
    std::shared_ptr<stream_detail::State<T>> m_listenedState;
    Subscription m_window;
    std::unique_ptr<ClockTimer> m_timer;
    QDateTime m_end;
};
