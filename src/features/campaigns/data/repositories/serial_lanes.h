// One lane per key (a campaign id): work that enters a key's lane runs after
// every earlier entrant of that lane has left, in the order of entering. The
// repositories use it where a read is followed by a write of the same row
// and two such pairs must not overlap.
//
// UI thread only; no locks. The object must outlive every ticket.
#pragma once

#include "core/cloud/async_completion.h"

#include <QCoro/QCoroTask>
#include <QHash>

#include <memory>

class SerialLanes {
public:
    // Held while the work runs; leaving (destruction, also by an exception)
    // lets the next entrant of the lane go on.
    class Ticket {
    public:
        Ticket(SerialLanes *lanes, qint64 key, std::shared_ptr<AsyncCompletion> done)
            : m_lanes(lanes), m_key(key), m_done(std::move(done))
        {
        }
        Ticket(Ticket &&other) noexcept
            : m_lanes(other.m_lanes), m_key(other.m_key), m_done(std::move(other.m_done))
        {
        }
        Ticket(const Ticket &) = delete;
        Ticket &operator=(const Ticket &) = delete;
        Ticket &operator=(Ticket &&) = delete;
        ~Ticket()
        {
            if (m_done) {
                m_lanes->leave(m_key, m_done);
            }
        }

    private:
        SerialLanes *m_lanes;
        qint64 m_key;
        std::shared_ptr<AsyncCompletion> m_done;
    };

    // Waits for the earlier entrants of the key's lane to leave.
    QCoro::Task<Ticket> enter(qint64 key)
    {
        auto done = std::make_shared<AsyncCompletion>();
        const std::shared_ptr<AsyncCompletion> before = m_last.value(key);
        m_last.insert(key, done);
        if (before) {
            co_await before->wait();
        }
        co_return Ticket(this, key, done);
    }

    // Whether any work holds or waits for a lane (tests).
    bool isIdle() const { return m_last.isEmpty(); }

private:
    void leave(qint64 key, const std::shared_ptr<AsyncCompletion> &done)
    {
        // The last entrant leaving closes the lane; the next one to enter
        // starts a fresh one.
        if (m_last.value(key) == done) {
            m_last.remove(key);
        }
        done->finish();
    }

    // Key → the completion of the lane's latest entrant.
    QHash<qint64, std::shared_ptr<AsyncCompletion>> m_last;
};
