// The progress of running uploads: the map kept by the service and the
// stream that relays it to listeners, the current map first.
#include "core/cloud/supabase_storage_service.h"

#include <QTimer>

#include <cmath>

void SupabaseStorageService::_setUploadProgress(const QString &remotePath, std::optional<double> fraction)
{
    ProgressMap &map = m_progress->map;
    if (!fraction) {
        if (map.remove(remotePath) == 0) {
            return;
        }
    } else {
        const auto percent = [](double value) { return static_cast<int>(std::floor(value * 100)); };
        const auto it = map.constFind(remotePath);
        if (it != map.constEnd() && percent(*it) == percent(*fraction)) {
            return;
        }
        map.insert(remotePath, *fraction);
    }
    m_progress->controller.add(map);
}

namespace {

// A stream that starts with the progress map as it is when it is listened
// to, then follows every published one. Like a watched query, it holds its
// state only while listened to.
class ProgressRelay : public std::enable_shared_from_this<ProgressRelay> {
public:
    using Map = SupabaseStorageService::ProgressMap;

    static Stream<Map> create(std::function<Map()> current, Stream<Map> updates)
    {
        auto relay =
            std::shared_ptr<ProgressRelay>(new ProgressRelay(std::move(current), std::move(updates)));
        auto state = std::make_shared<stream_detail::State<Map>>();
        relay->m_state = state;
        state->onFirstListener = [relay] { relay->start(); };
        state->onLastListenerGone = [relay] { relay->stop(); };
        return Stream<Map>(state);
    }

private:
    ProgressRelay(std::function<Map()> current, Stream<Map> updates)
        : m_current(std::move(current)), m_updates(std::move(updates))
    {
    }

    void start()
    {
        m_held = m_state.lock();
        // Delivered from the event loop, like every other stream: the first
        // value is the map at that moment, and later maps follow it.
        std::weak_ptr<ProgressRelay> weak = shared_from_this();
        QTimer::singleShot(0, [weak] {
            auto self = weak.lock();
            if (!self || !self->m_held || self->m_subscription.active()) {
                return;
            }
            self->m_held->add(self->m_current());
            self->m_subscription = self->m_updates.listen([weak](const Map &map) {
                if (auto relay = weak.lock(); relay && relay->m_held) {
                    relay->m_held->add(map);
                }
            });
        });
    }

    void stop()
    {
        m_subscription.cancel();
        m_held.reset();
    }

    std::function<Map()> m_current;
    Stream<Map> m_updates;
    std::weak_ptr<stream_detail::State<Map>> m_state;
    std::shared_ptr<stream_detail::State<Map>> m_held;
    Subscription m_subscription;
};

} // namespace

Stream<SupabaseStorageService::ProgressMap> SupabaseStorageService::watchUploadProgress()
{
    std::weak_ptr<ProgressHub> hub = m_progress;
    return ProgressRelay::create(
        [hub] {
            const auto held = hub.lock();
            return held ? held->map : ProgressMap();
        },
        m_progress->controller.stream());
}
